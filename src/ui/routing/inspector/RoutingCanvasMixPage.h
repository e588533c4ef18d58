#pragma once

#include "ui/routing/inspector/RoutingCanvasInspectorParts.h"

#include <QHash>
#include <QUuid>

class QLineEdit;

namespace olbrix {

class RoutingCanvasDetailRows;
class RoutingCanvasGroup;
class RoutingCanvasPluginRow;
class RoutingCanvasRows;
class RoutingCanvasToggleRow;
struct RoutingCanvasInspectorContext;

// The inspector's page for a mix: a send's name, the outputs it plays through, its plug-ins, its
// details and a send's removal. Updated in place by `sync`. Main thread.
class RoutingCanvasMixPage final : public RoutingCanvasInspectorPage {
    Q_OBJECT

public:
    RoutingCanvasMixPage(
        const RoutingCanvasInspectorContext& context, QString destinationID, QWidget* parent = nullptr);

    // Reads the mix again; it must still exist.
    void sync();
    const QString& destinationID() const { return m_id; }

    // None on Main.
    QLineEdit* nameField() const { return m_name; }
    QPushButton* removeButton() const { return m_remove; }
    RoutingCanvasGroup* outputsGroup() const { return m_outputsGroup; }
    RoutingCanvasToggleRow* outputRow(const QString& uid) const { return m_outputs.value(uid); }
    RoutingCanvasGroup* pluginsGroup() const { return m_pluginsGroup; }
    RoutingCanvasPluginRow* pluginRow(int index) const;
    RoutingCanvasAddRow* addPluginButton() const { return m_addPlugin; }
    RoutingCanvasDetailRows* details() const { return m_details; }

private:
    const RoutingCanvasInspectorContext& m_context;
    QString m_id;
    QLineEdit* m_name = nullptr;
    RoutingCanvasGroup* m_outputsGroup = nullptr;
    RoutingCanvasRows* m_outputRows = nullptr;
    QHash<QString, RoutingCanvasToggleRow*> m_outputs;
    RoutingCanvasGroup* m_pluginsGroup = nullptr;
    RoutingCanvasRows* m_pluginRows = nullptr;
    QHash<QUuid, RoutingCanvasPluginRow*> m_plugins;
    QList<RoutingCanvasPluginRow*> m_pluginOrder;
    RoutingCanvasAddRow* m_addPlugin = nullptr;
    RoutingCanvasDetailRows* m_details = nullptr;
    QPushButton* m_remove = nullptr;
};

} // namespace olbrix
