#pragma once

#include "app/chain/MixChannel.h"
#include "ui/routing/RoutingCanvasCard.h"

class QMenu;

namespace olbrix {

class MixOutputsModel;
class MixSourcesModel;
class RoutingCanvasCardButton;
class RoutingCanvasFader;
class RoutingCanvasHandle;
class RoutingCanvasPill;
class RoutingCanvasView;

// A mix source on the board: its kind, the mixes it feeds (a pill whose menu toggles routes or
// adds a send), its fader and level, a mute button, and a handle dragged onto a mix to route the
// source there. Shows the copy of the source the stage last gave it; acts only through the mix
// controller and the root's pre-mute gains. Main thread.
class RoutingCanvasSourceCard final : public RoutingCanvasCard {
    Q_OBJECT

public:
    RoutingCanvasSourceCard(RoutingCanvasView& root, MixSourcesModel& sources, const MixOutputsModel& outputs,
        const QString& key, const QSizeF& size);

    void set(const MixChannel& channel);
    const MixChannel& channel() const { return m_channel; }

    QString kindLabel() const;
    QString levelText() const;
    bool isMuted() const;
    QString muteSymbol() const;
    QColor muteTint() const;
    QString muteHelp() const;

    RoutingCanvasPill* pill() const { return m_pill; }
    RoutingCanvasFader* fader() const { return m_fader; }
    RoutingCanvasCardButton* muteButton() const { return m_mute; }
    RoutingCanvasHandle* handle() const override { return m_handle; }

protected:
    void paintContent(QPainter& painter, const QRectF& rect) override;

private:
    void fillRouteMenu(QMenu* menu);
    void toggleMute();
    QStringList mixNames() const;

    RoutingCanvasView& m_root;
    MixSourcesModel& m_sources;
    const MixOutputsModel& m_outputs;
    MixChannel m_channel;
    RoutingCanvasPill* m_pill;
    RoutingCanvasFader* m_fader;
    RoutingCanvasCardButton* m_mute;
    RoutingCanvasHandle* m_handle;
};

} // namespace olbrix
