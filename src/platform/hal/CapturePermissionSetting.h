#pragma once

namespace hal {

/// A capture permission the server keeps itself and lets the user change from within the
/// application (the emulated server's). A server that leaves capture permission to the system
/// answers none. Any thread.
class CapturePermissionSetting {
public:
    /// Refused, creating a tap answers the server's capture-permission refusal.
    virtual void allowCapture(bool allowed) = 0;

protected:
    ~CapturePermissionSetting() = default;
};

} // namespace hal
