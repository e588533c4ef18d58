#pragma once

#include <QObject>

namespace olbrix {

// Puts back every widget's own colours once the desktop has changed its colour scheme or theme
// (OwnPalette::restoreAll), after the desktop's platform theme is done with the change: some set
// their palette on every widget as they go. Installed on the application. Main thread only.
class DesktopSchemeWatch final : public QObject {
    Q_OBJECT

public:
    explicit DesktopSchemeWatch(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();

    bool m_scheduled = false;
};

} // namespace olbrix
