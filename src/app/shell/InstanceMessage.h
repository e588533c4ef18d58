#pragma once

#include <QByteArrayView>

namespace olbrix::InstanceMessage {

// What a later launch sends the running instance over the single-instance socket: one short
// message, the first bytes of its connection. Anyone on the machine's account may connect, so the
// instance reads no more than `kMaximumBytes` of what a client sends and judges it as it arrives.
// Pure; any thread.

// Asks the running instance to bring its main window forward.
inline constexpr QByteArrayView kActivate = "activate\n";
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

} // namespace olbrix::InstanceMessage
