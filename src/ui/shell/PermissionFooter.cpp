/*
 * Shows the permission's status as a line of text, with a button that appears only after a
 * refusal. The constructor and every statusChanged signal lead to sync(), which reads the status
 * afresh and derives text, colour and button from that one value. A click on the button only asks
 * the permission object to open the settings; the footer itself changes with the next signal.
 */
#include "ui/shell/PermissionFooter.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace olbrix {

namespace {

const QColor kSystemOrange(255, 149, 0);

// A 10 point font becomes 8.5 points. The font passed in needs a size in points, since one set in
// pixels reports -1 here.
QFont caption(QFont font)
{
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

} // namespace

PermissionFooter::PermissionFooter(CapturePermission& permission, QWidget* parent)
    : QWidget(parent)
    , m_permission(permission)
    , m_text(new QLabel(this))
    , m_openSettings(new QPushButton(QStringLiteral("Open Capture Permission Settings"), this))
{
    setObjectName(QStringLiteral("permissionFooter"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 8);
    layout->setSpacing(6);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);
    m_text->setObjectName(QStringLiteral("permissionText"));
    m_text->setWordWrap(true);
    m_text->setForegroundRole(QPalette::PlaceholderText); // the secondary colour
    m_text->setFont(caption(font()));
    layout->addWidget(m_text);
    m_openSettings->setObjectName(QStringLiteral("openPermissionSettings"));
    m_openSettings->setFont(caption(font()));
    layout->addWidget(m_openSettings, 0, Qt::AlignLeft);

    connect(m_openSettings, &QPushButton::clicked, this, [this] { m_permission.openPrivacySettings(); });
    connect(&m_permission, &CapturePermission::statusChanged, this, &PermissionFooter::sync);
    sync();
}

QString PermissionFooter::text(CapturePermission::Status status)
{
    // Without a default branch the compiler can warn when a status is added and has no text; the
    // return after the switch covers values outside the enumeration.
    switch (status) {
    case CapturePermission::Status::notDetermined:
        return QStringLiteral("Nothing asks for permission before you record.");
    case CapturePermission::Status::authorized:
        return QStringLiteral("Audio capture allowed");
    case CapturePermission::Status::denied:
        return QStringLiteral("Audio capture denied — recording is unavailable.");
    }
    return {};
}

// A denial gives the style sheet "color: rgb(255, 149, 0);". Any other status sets an empty sheet,
// which takes the orange off again and gives the label back its foreground role.
void PermissionFooter::sync()
{
    const CapturePermission::Status status = m_permission.status();
    QString shown = text(status);
    // Added here and not in text(), which therefore returns the bare wording to its other callers.
    if (status == CapturePermission::Status::authorized)
        shown = QStringLiteral("✓ ") + shown; // the check-mark symbol beside the text
    m_text->setText(shown);
    // A style sheet rather than a palette, so the label keeps following the window's appearance.
    m_text->setStyleSheet(status == CapturePermission::Status::denied
            ? QStringLiteral("color: rgb(%1, %2, %3);")
                  .arg(kSystemOrange.red())
                  .arg(kSystemOrange.green())
                  .arg(kSystemOrange.blue())
            : QString());
    m_openSettings->setVisible(status == CapturePermission::Status::denied);
}

} // namespace olbrix
