#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/uio.h>

// What OLBRIX and its editor host program (src/editorhost) say to each other over one
// SOCK_SEQPACKET socket pair: one message per packet, a fixed head and up to `kMaxBody` bytes
// after it. Both sides include this header, so it holds no OLBRIX type.
namespace au::lv2::wire {

enum class Kind : std::uint32_t {
    // Both ways: a control port's value (`port`, `value`).
    value = 1,
    // Both ways: an atom for a port (`port`; `urid` its protocol; the body the atom).
    atom,
    // Host → OLBRIX: the editor's top-level window (`window`), its size and bounds (0: none).
    window,
    // OLBRIX → host: the window is adopted at this size (`width`, `height`), map it.
    adopted,
    // OLBRIX → host, answered by `pong`: are you still there?
    ping,
    pong,
    // Host → OLBRIX: the number of the URI in the body; answered by `mapped` (`urid`).
    map,
    mapped,
    // Host → OLBRIX: the URI of `urid`; answered by `unmapped` (the body, empty when unknown).
    unmap,
    unmapped,
    // Host → OLBRIX: the editor did not start; the body says why. The host then ends.
    failed,
    // Host → OLBRIX: the editor asks for this size (`width`, `height`).
    resized,
    // Host → OLBRIX: the editor asks to be closed.
    closeRequested,
};

// The toolkit of the editor the host shows, its second argument.
inline constexpr const char* kGtk = "gtk";
inline constexpr const char* kX11 = "x11";

struct Head {
    Kind kind = Kind::value;
    std::uint32_t port = 0;
    float value = 0;
    std::uint32_t urid = 0;
    std::uint64_t window = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t minWidth = 0;
    std::int32_t minHeight = 0;
    std::int32_t maxWidth = 0;
    std::int32_t maxHeight = 0;
    std::uint32_t bodySize = 0;
};

inline constexpr std::size_t kMaxBody = std::size_t(60) * 1024;
inline constexpr std::size_t kMaxPacket = sizeof(Head) + kMaxBody;

// Sends one message; false when the peer is gone or the body is too large. Never blocks.
inline bool send(int socket, Head head, const void* body = nullptr, std::size_t size = 0)
{
    if (size > kMaxBody)
        return false;
    head.bodySize = std::uint32_t(size);
    iovec parts[2] = { { &head, sizeof head }, { const_cast<void*>(body), size } };
    msghdr packet {};
    packet.msg_iov = parts;
    packet.msg_iovlen = size > 0 ? 2 : 1;
    return ::sendmsg(socket, &packet, MSG_DONTWAIT | MSG_NOSIGNAL) == ssize_t(sizeof head + size);
}

inline bool sendText(int socket, Head head, std::string_view text)
{
    return send(socket, head, text.data(), text.size());
}

// One received packet split into its head and body; none for a packet too short for its head or
// shorter than the body it claims.
struct Message {
    Head head;
    const unsigned char* body = nullptr;
    std::string_view text() const { return { reinterpret_cast<const char*>(body), head.bodySize }; }
};

inline std::optional<Message> parse(const unsigned char* packet, std::size_t size)
{
    Message message;
    if (size < sizeof(Head))
        return std::nullopt;
    std::memcpy(&message.head, packet, sizeof(Head));
    if (message.head.bodySize != size - sizeof(Head))
        return std::nullopt;
    message.body = packet + sizeof(Head);
    return message;
}

} // namespace au::lv2::wire
