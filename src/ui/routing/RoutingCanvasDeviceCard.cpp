#include "ui/routing/RoutingCanvasDeviceCard.h"

#include "app/chain/MasterChainController.h"
#include "app/view/ViewModel.h"
#include "ui/palettes/RoutingCanvasTint.h"
#include "ui/routing/RoutingCanvasCardText.h"
#include "ui/routing/RoutingCanvasDrop.h"
#include "ui/routing/RoutingCanvasView.h"
#include "ui/routing/blocks/RoutingCanvasBadge.h"
#include "ui/routing/inspector/RoutingCanvasInspectorRules.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QPainter>

namespace olbrix {

namespace {
constexpr double kPad = 12;
constexpr double kBadge = 28;
} // namespace

RoutingCanvasDeviceCard::RoutingCanvasDeviceCard(
    RoutingCanvasView& root, RoutingCanvasStage& stage, const QString& key, const QSizeF& size)
    : RoutingCanvasDropCard(stage, key, key.mid(2), size)
    , m_root(root)
    , m_device { 0, QString(), QString(), AudioTransport::unknown(QString()), 0, 0, 0, false }
{
}

void RoutingCanvasDeviceCard::set(const AudioDeviceInfo& device)
{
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
    MasterChainController& chain = m_root.model().chain();
    for (const QString& id : reading.ids) {
        const auto destination = chain.destination(id);
        QStringList outputs = destination ? destination->outputUIDs : QStringList();
        if (outputs.contains(uid))
            continue;
        outputs.append(uid);
        chain.setOutputs(outputs, id);
    }
    return reading.accepted;
}

void RoutingCanvasDeviceCard::paintContent(QPainter& painter, const QRectF& rect)
{
    const QPalette palette = QApplication::palette();
    RoutingCanvasBadge::paint(painter, rect.topLeft() + QPointF(kPad, kPad), kBadge,
        QStringLiteral("hifispeaker"), RoutingCanvasTint::device);
    const double textLeft = kPad + kBadge + 9;
    const double textWidth = rect.width() - textLeft - kPad;
    painter.setFont(DesignPaint::font(13.5, QFont::DemiBold));
    painter.setPen(WidgetStyle::primary(palette));
    DesignPaint::drawElided(
        painter, QRectF(textLeft, kPad - 1, textWidth, 17), Qt::AlignLeft | Qt::AlignVCenter, m_device.name);
    painter.setFont(WidgetStyle::caption2());
    painter.setPen(WidgetStyle::secondary(palette));
    DesignPaint::drawElided(
        painter, QRectF(textLeft, kPad + 16, textWidth, 13), Qt::AlignLeft | Qt::AlignVCenter, subtitle());

    const double footerMid = rect.height() - kPad - 9;
    if (showsSystemOutput()) {
        const QString text = QStringLiteral("System output");
        painter.setFont(DesignPaint::font(10, QFont::DemiBold));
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
