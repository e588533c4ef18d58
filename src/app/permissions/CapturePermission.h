#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace olbrix {

// What the application last observed of the user's audio-capture permission: authorized when a
// process tap last opened, denied when one last failed. The system is never asked; the record is
// kept in the user's settings so the last outcome is known at the next launch. The application
// model owns the one instance; the controllers that open process taps are its only writers.
// Main thread only (construction, every access, destruction).
class CapturePermission final : public QObject {
    Q_OBJECT

public:
    enum class Status { notDetermined, authorized, denied };
    Q_ENUM(Status)

    static constexpr const char* kSettingsKey = "capture.permission.observed-status";

    static QString rawValue(Status status);
    // Exact, case-sensitive match of a raw value; nothing for any other text.
    static std::optional<Status> statusFromRawValue(const QString& text);

    explicit CapturePermission(QObject* parent = nullptr);

    Status status() const { return m_status; }
    // Writes the setting on every call; tells observers only when the value changes.
    void setStatus(Status status);

    // Asks the presenter to open the system's capture-permission setting; never blocks and
    // changes nothing here.
    void openPrivacySettings();

signals:
    void statusChanged(olbrix::CapturePermission::Status status);

private:
    Status m_status;
};

} // namespace olbrix
