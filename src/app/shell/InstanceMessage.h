#pragma once

#include <QByteArrayView>

namespace olbrix::InstanceMessage {

// What a later launch sends the running instance over the single-instance socket: one short
// message, the first bytes of its connection. Anyone on the machine's account may connect, so the
// instance reads no more than `kMaximumBytes` of what a client sends and judges it as it arrives.
// Pure; any thread.

// Asks the running instance to bring its main window forward.
inline constexpr QByteArrayView kActivate = "activate\n";
// The running instance's answer once it has brought its window forward; a launch that does not
// read it cannot tell the user the window came forward.
inline constexpr QByteArrayView kRaised = "raised\n";
// The most the instance reads (and buffers) from one client; what comes after is dropped unread.
inline constexpr qsizetype kMaximumBytes = 64;

enum class Verdict {
    // A beginning of the message: wait for the rest (within the time-out).
    incomplete,
    activate,
    // No message of ours: the connection is dropped at once.
    refused,
};

// What the first bytes a client sent (`received`, of which at most `kMaximumBytes` count) ask.
Verdict judge(QByteArrayView received);

// Whether `reply`, what the running instance sent back so far, confirms the window came forward;
// `complete` says whether more may still make it do so.
struct ReplyVerdict {
    bool raised = false;
    bool complete = false;
};
ReplyVerdict judgeReply(QByteArrayView reply);

} // namespace olbrix::InstanceMessage
