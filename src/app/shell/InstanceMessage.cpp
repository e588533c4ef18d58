/*
 * Compares bytes with the fixed messages by prefix, in both directions, and keeps no state.
 */
#include "app/shell/InstanceMessage.h"

#include <algorithm>

namespace olbrix::InstanceMessage {

Verdict judge(QByteArrayView received)
{
    const QByteArrayView looked = received.first(std::min(received.size(), kMaximumBytes));
    if (looked.startsWith(kActivate))
        return Verdict::activate;
    // "act", or nothing at all, may still grow into the message; "actx" cannot.
    if (kActivate.startsWith(looked))
        return Verdict::incomplete;
    return Verdict::refused;
}

ReplyVerdict judgeReply(QByteArrayView reply)
{
    if (reply.startsWith(kRaised))
        return { true, true };
    return { false, !kRaised.startsWith(reply) };
}

} // namespace olbrix::InstanceMessage
