/*
 * Shows one output device as a card and adds it to the mixes whose handles are dropped on it.
 * set() stores a copy of the device, and the subtitle, badge, rate and painting all work from that
 * copy; the badge also asks the view model for its default badges. A drop goes the other way: mix
 * ids are read from the texts, and each output list that changes is handed to the outputs model.
 */
#include "ui/routing/RoutingCanvasDeviceCard.h"

#include "app/chain/MixOutputsModel.h"
#include "app/view/ViewModel.h"
#include "ui/palettes/RoutingCanvasTint.h"
#include "ui/routing/RoutingCanvasCardText.h"
#include "ui/routing/RoutingCanvasDrop.h"
#include "ui/routing/RoutingCanvasView.h"
#include "ui/routing/inspector/RoutingCanvasInspectorRules.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QPainter>

namespace olbrix {

// The key without its first two characters is the target id under which the stage highlights this
// card. The device starts as an empty record until set() replaces it.
RoutingCanvasDeviceCard::RoutingCanvasDeviceCard(RoutingCanvasView& root, RoutingCanvasStage& stage,
    MixOutputsModel& outputs, const QString& key, const QSizeF& size)
    : RoutingCanvasDropCard(stage, key, key.mid(2), size)
    , m_root(root)
    , m_outputs(outputs)
    , m_device { 0, QString(), QString(), AudioTransport::unknown(QString()), 0, 0, 0, false }
{
}

void RoutingCanvasDeviceCard::set(const AudioDeviceInfo& device)
{
    // Stored first, because subtitle() below reads m_device.
    m_device = device;
    setFace(device.name, subtitle(), QStringLiteral("hifispeaker"), RoutingCanvasTint::device);
    update();
}

QString RoutingCanvasDeviceCard::subtitle() const
{
    return RoutingCanvasInspectorRules::outputRowSubtitle(m_device);
}

bool RoutingCanvasDeviceCard::showsSystemOutput() const
{
    return RoutingCanvasCardText::isSystemOutput(m_root.model().defaultBadges(m_device));
}

std::optional<QString> RoutingCanvasDeviceCard::rateText() const
{
    return RoutingCanvasCardText::rateText(m_device.nominalSampleRate);
}

bool RoutingCanvasDeviceCard::drop(const QStringList& texts)
{
    const auto reading = RoutingCanvasDrop::read(texts, RoutingCanvasDrop::kMixPrefix);
    // Copied: each change of outputs redraws the board.
    const QString uid = m_device.uid;
    for (const QString& id : reading.ids) {
        const auto destination = m_outputs.destination(id);
        // A mix the model does not find starts from an empty list.
        QStringList outputs = destination ? destination->outputUIDs : QStringList();
        // Already playing here: no change is sent, yet the drop still counts as accepted.
        if (outputs.contains(uid))
            continue;
        outputs.append(uid);
        m_outputs.setOutputs(outputs, id);
    }
    return reading.accepted;
}

void RoutingCanvasDeviceCard::paintContent(QPainter& painter, const QRectF& rect)
{
    const QPalette palette = QApplication::palette();
    paintHeading(painter, QStringLiteral("hifispeaker"), RoutingCanvasTint::device, m_device.name, subtitle(),
        rect.width() - kPad);

    // Middle of an 18-high row that ends kPad above the bottom edge; badge and rate share it.
    const double footerMid = rect.height() - kPad - 9;
    if (showsSystemOutput()) {
        const QString text = QStringLiteral("System output");
        painter.setFont(DesignPaint::font(10, QFont::DemiBold));
        // Leaves 7 on each side of the centred text.
        const double width = painter.fontMetrics().horizontalAdvance(text) + 14;
        const QRectF capsule(kPad, footerMid - 9, width, 18);
        DesignPaint::fillRounded(painter, capsule, 9, WidgetStyle::quinary(palette));
        painter.setPen(WidgetStyle::secondary(palette));
        painter.drawText(capsule, Qt::AlignCenter, text);
    }
    if (const auto rate = rateText()) {
        painter.setFont(WidgetStyle::caption2Mono());
        painter.setPen(WidgetStyle::tertiary(palette));
        painter.drawText(QRectF(kPad, footerMid - 9, rect.width() - 2 * kPad, 18),
            Qt::AlignRight | Qt::AlignVCenter, *rate);
    }
}

} // namespace olbrix
