#pragma once

#include "ui/routing/inspector/RoutingCanvasInspectorParts.h"

#include <QHash>

class QLabel;
class QSlider;

namespace olbrix {

class RoutingCanvasDetailRows;
class RoutingCanvasRows;
class RoutingCanvasSwitch;
class RoutingCanvasToggleRow;
struct RoutingCanvasInspectorContext;

// The inspector's page for a source of the mix: the mixes it feeds, its linear gain and mute, its
// details, and its removal. Updated in place by `sync`. Main thread.
class RoutingCanvasSourcePage final : public RoutingCanvasInspectorPage {
    Q_OBJECT

public:
    // The slider's steps over 0…2.
    static constexpr int kSteps = 20000;

    RoutingCanvasSourcePage(
        const RoutingCanvasInspectorContext& context, QString channelID, QWidget* parent = nullptr);

    // Reads the source again; it must still be in the mix.
    void sync();
    const QString& sourceID() const { return m_id; }

    RoutingCanvasToggleRow* routeRow(const QString& destinationID) const
    {
        return m_routes.value(destinationID);
    }
    QLabel* level() const { return m_level; }
    QSlider* slider() const { return m_slider; }
    RoutingCanvasSwitch* muteSwitch() const { return m_mute; }
    RoutingCanvasDetailRows* details() const { return m_details; }
    QPushButton* removeButton() const { return m_remove; }

private:
    void flipMute();
    void removeFromMix();

    const RoutingCanvasInspectorContext& m_context;
    QString m_id;
    RoutingCanvasRows* m_routeRows = nullptr;
    QHash<QString, RoutingCanvasToggleRow*> m_routes;
    QLabel* m_level = nullptr;
    QSlider* m_slider = nullptr;
    RoutingCanvasSwitch* m_mute = nullptr;
    RoutingCanvasDetailRows* m_details = nullptr;
    QPushButton* m_remove = nullptr;
};

} // namespace olbrix
