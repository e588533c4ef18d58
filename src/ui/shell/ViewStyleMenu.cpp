#include "ui/shell/ViewStyleMenu.h"

#include "app/shell/ViewStyleCommands.h"
#include "app/shell/ViewStyleSettings.h"

namespace olbrix {

ViewStyleMenu::ViewStyleMenu(ViewStyleSettings& settings, QWidget* parent)
    : QMenu(QStringLiteral("View"), parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("viewMenu"));
    for (std::size_t i = 0; i < 3; ++i) {
        QAction* action = addAction(QString());
        // Each press reads the commands afresh, so a shortcut always acts on the stored state.
        connect(action, &QAction::triggered, this, [this, i] {
            const auto commands = viewStyleCommands(m_settings.currentStyle(), m_settings.pair());
            m_settings.setCurrentStyle(commands[i].target);
            sync(); // a press that changes nothing must not leave its check mark toggled
        });
        m_items.append(action);
    }
    addSeparator();
    connect(&m_settings, &ViewStyleSettings::currentStyleChanged, this, &ViewStyleMenu::sync);
    connect(&m_settings, &ViewStyleSettings::pairChanged, this, &ViewStyleMenu::sync);
    sync();
}

void ViewStyleMenu::sync()
{
    const auto commands = viewStyleCommands(m_settings.currentStyle(), m_settings.pair());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        QAction* action = m_items[qsizetype(i)];
        action->setText(commands[i].title);
        action->setCheckable(i < 2);
        action->setChecked(commands[i].checked);
        action->setShortcut(QKeySequence(commands[i].shortcut));
    }
}

} // namespace olbrix
