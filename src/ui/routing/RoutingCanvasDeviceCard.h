#pragma once

#include "core/AudioDeviceInfo.h"
#include "ui/routing/RoutingCanvasDropCard.h"

#include <optional>

namespace olbrix {

class MixOutputsModel;
class RoutingCanvasView;

// An output device some mix plays to: its name, transport and channels, whether it is the
// system's output, and its rate in whole kHz. Mix handles dropped on it add it to those mixes'
// outputs. Shows the copy of the device the stage last gave it. Main thread.
class RoutingCanvasDeviceCard final : public RoutingCanvasDropCard {
    Q_OBJECT

public:
    RoutingCanvasDeviceCard(RoutingCanvasView& root, RoutingCanvasStage& stage, MixOutputsModel& outputs,
        const QString& key, const QSizeF& size);

    void set(const AudioDeviceInfo& device);
    const AudioDeviceInfo& device() const { return m_device; }

    QString subtitle() const;
    bool showsSystemOutput() const;
    std::optional<QString> rateText() const;

protected:
    bool drop(const QStringList& texts) override;
    void paintContent(QPainter& painter, const QRectF& rect) override;

private:
    RoutingCanvasView& m_root;
    MixOutputsModel& m_outputs;
    AudioDeviceInfo m_device;
};

} // namespace olbrix
