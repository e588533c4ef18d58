/*
 * Keeps the last observed capture permission in memory and in the settings, as text. The
 * constructor reads it back, and setStatus() updates both before it tells observers.
 */
#include "app/permissions/CapturePermission.h"

#include "app/Presenter.h"

#include <QSettings>

namespace olbrix {

QString CapturePermission::rawValue(Status status)
{
    switch (status) {
    case Status::notDetermined:
        return QStringLiteral("notDetermined");
    case Status::authorized:
        return QStringLiteral("authorized");
    case Status::denied:
        return QStringLiteral("denied");
    }
    return QStringLiteral("notDetermined");
}

std::optional<CapturePermission::Status> CapturePermission::statusFromRawValue(const QString& text)
{
    // Compares against rawValue() itself, so writing and reading share one spelling. A new status
    // must join this list or it will not load.
    for (Status s : { Status::notDetermined, Status::authorized, Status::denied }) {
        if (text == rawValue(s))
            return s;
    }
    return std::nullopt;
}

// Missing or unknown text loads as notDetermined.
CapturePermission::CapturePermission(QObject* parent)
    : QObject(parent)
    , m_status(statusFromRawValue(QSettings().value(kSettingsKey).toString()).value_or(Status::notDetermined))
{
}

void CapturePermission::setStatus(Status status)
{
    const bool changed = status != m_status;
    // Assigned before the signal, so an observer that calls status() sees the new value.
    m_status = status;
    QSettings().setValue(kSettingsKey, rawValue(status));
    if (changed)
        emit statusChanged(status);
}

void CapturePermission::openPrivacySettings()
{
    presenter().openCapturePermissionSettings();
}

} // namespace olbrix
