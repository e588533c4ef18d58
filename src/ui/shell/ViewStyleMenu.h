#pragma once

#include <QMenu>

namespace olbrix {

class ViewStyleSettings;

// The View menu's style commands: the left style (Ctrl+1), the right style (Ctrl+2), "Flip A/B"
// (Ctrl+\), then a divider. Items follow the stored pair and current style. Main thread only.
class ViewStyleMenu final : public QMenu {
    Q_OBJECT

public:
    explicit ViewStyleMenu(ViewStyleSettings& settings, QWidget* parent = nullptr);

private:
    void sync();

    ViewStyleSettings& m_settings;
    QList<QAction*> m_items;
};

} // namespace olbrix
