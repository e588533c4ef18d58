// What a local client sends the running instance over its single-instance socket, in the pieces
// the system delivers it: the instance holds at most InstanceMessage::kMaximumBytes of it (the
// first bytes, as its socket buffer does) and judges them after every piece. The verdict never
// changes once given, comes as soon as the bytes decide it, and is "activate" exactly when the
// stream begins with the message.
//
// Input: pieces, each led by its length byte.
#include "app/shell/InstanceMessage.h"

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

using olbrix::InstanceMessage::Verdict;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace message = olbrix::InstanceMessage;
    QByteArray buffered;
    QByteArray sent;
    Verdict verdict = Verdict::incomplete;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const QByteArray piece(reinterpret_cast<const char*>(data + at + 1), qsizetype(length));
        at += 1 + length;
        sent += piece;
        buffered += piece.first(std::min(piece.size(), message::kMaximumBytes - buffered.size()));
        if (buffered.size() > message::kMaximumBytes)
            std::abort();
        const Verdict now = message::judge(buffered);
        if (verdict != Verdict::incomplete && now != verdict)
            std::abort(); // a verdict given is final
        verdict = now;
    }
    const bool isMessage = sent.startsWith(message::kActivate.toByteArray());
    const bool decided = sent.size() >= message::kActivate.size() || !message::kActivate.startsWith(sent);
    if ((verdict == Verdict::activate) != isMessage || (verdict == Verdict::incomplete) == decided)
        std::abort();
    return 0;
}
