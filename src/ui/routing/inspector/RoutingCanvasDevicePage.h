#pragma once

#include "ui/routing/inspector/RoutingCanvasInspectorParts.h"

#include <QHash>

namespace olbrix {

class RoutingCanvasDetailRows;
class RoutingCanvasRows;
class RoutingCanvasToggleRow;
struct AudioDeviceInfo;
struct RoutingCanvasInspectorContext;

// The inspector's page for an output device: which mixes play to it, and its details. Updated in
// place by `sync`. Main thread.
class RoutingCanvasDevicePage final : public RoutingCanvasInspectorPage {
    Q_OBJECT

public:
    RoutingCanvasDevicePage(
        const RoutingCanvasInspectorContext& context, QString uid, QWidget* parent = nullptr);

    void sync(const AudioDeviceInfo& device);

    RoutingCanvasToggleRow* feedRow(const QString& destinationID) const
    {
        return m_feeds.value(destinationID);
    }
    RoutingCanvasDetailRows* details() const { return m_details; }

private:
    const RoutingCanvasInspectorContext& m_context;
    QString m_uid;
    RoutingCanvasRows* m_feedRows = nullptr;
    QHash<QString, RoutingCanvasToggleRow*> m_feeds;
    RoutingCanvasDetailRows* m_details = nullptr;
};

} // namespace olbrix
