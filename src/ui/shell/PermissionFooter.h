#pragma once

#include "app/permissions/CapturePermission.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace olbrix {

// Under the sidebar: what the application last observed of the audio-capture permission, with a
// way to the system's setting when capture was refused. Follows the record live. Main thread.
class PermissionFooter final : public QWidget {
    Q_OBJECT

public:
    explicit PermissionFooter(CapturePermission& permission, QWidget* parent = nullptr);

    static QString text(CapturePermission::Status status);

private:
    void sync();

    CapturePermission& m_permission;
    QLabel* m_text;
    QPushButton* m_openSettings;
};

} // namespace olbrix
