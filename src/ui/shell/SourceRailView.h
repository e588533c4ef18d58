#pragma once

#include "app/shell/ChannelSelection.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace olbrix {

class AppModel;
class ProcessIconCache;
class PermissionFooter;

// The main window's sidebar: the system mix and the applications worth showing, the input
// devices and the output devices, with the capture-permission footer and the audio server's line below.
// Writes the user's pick into the main window's selection and never changes it by itself: a selected row that
// leaves its list leaves the selection as it was, with no row shown selected. Rows are updated
// in place as the inventories publish. Main thread only.
class SourceRailView final : public QWidget {
    Q_OBJECT

public:
    SourceRailView(AppModel& model, ProcessIconCache& icons, QWidget* parent = nullptr);

    // Shows `selection` without announcing it.
    void setSelection(const ChannelSelection& selection);
    const ChannelSelection& selection() const { return m_selection; }

    // Re-reads every list from the model.
    void refresh();

    // The footer's line saying which audio server runs; empty hides it. While the server does not
    // answer the line says so.
    void setAudioServerLine(const QString& text);

signals:
    // The user picked a row.
    void selectionChanged(const olbrix::ChannelSelection& selection);

private:
    void syncSection(QTreeWidgetItem* section, const QList<QTreeWidgetItem*>& wanted);
    void showSelection();
    void userPicked();
    void showServerLine();

    AppModel& m_model;
    ProcessIconCache& m_icons;
    QTreeWidget* m_list;
    QTreeWidgetItem* m_apps;
    QTreeWidgetItem* m_inputs;
    QTreeWidgetItem* m_outputs;
    PermissionFooter* m_footer;
    QLabel* m_serverLine;
    QString m_serverDescription;
    ChannelSelection m_selection;
    QImage m_systemMixIcon;
};

} // namespace olbrix
