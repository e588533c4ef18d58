/*
 * Places the cards of the routing view in one of two arrangements and returns their rectangles by
 * id. The diagram stacks up to three rows at fixed heights, each centred in the width of the
 * widest, with a caption over each row that has cards. The mixer sets the same cards side by side
 * in one row, moving a running x from left to right, and adds no captions.
 */
#include "ui/routing/RoutingCanvasLayout.h"

#include <algorithm>

namespace olbrix::RoutingCanvasLayout {
namespace {

constexpr double kGap = 26;
constexpr double kMargin = 26;
constexpr double kSourcesTop = 74;
constexpr double kMixesTop = 360;
constexpr double kOutputsTop = 646;
constexpr double kCaptionAbove = 56;
constexpr double kMixerStep = 8;
constexpr double kGroupBreak = 18;

double rowWidth(qsizetype count, double cardWidth)
{
    // Without this an empty row would come out as -kGap. Three cards of 200 give 600 + 2 * 26 =
    // 652.
    if (count <= 0)
        return 0;
    return static_cast<double>(count) * cardWidth + static_cast<double>(count - 1) * kGap;
}

RoutingCanvasTier tier(const QString& id, double x, double rowTop)
{
    static const QHash<QString, std::pair<QString, QString>> texts {
        { QStringLiteral("sources"),
            { QStringLiteral("Sources"), QStringLiteral("Apps and inputs. Each one can feed any mix.") } },
        { QStringLiteral("mixes"),
            { QStringLiteral("Mixes"), QStringLiteral("Plug-ins and outputs live here.") } },
        { QStringLiteral("outputs"),
            { QStringLiteral("Outputs"), QStringLiteral("Pick two and OLBRIX builds the aggregate.") } },
    };
    // An unknown id yields empty texts. The references stay valid because the temporary pair they
    // bind to lives as long as they do.
    const auto& [title, help] = texts.value(id);
    return { id, title, help, QPointF(x, rowTop - kCaptionAbove) };
}

RoutingCanvasGeometry diagram(
    const QStringList& sources, const QStringList& mixes, const QStringList& devices, bool needsPlaceholder)
{
    RoutingCanvasGeometry geo;
    const qsizetype slotCount = sources.size() + (needsPlaceholder ? 1 : 0);
    const double sourceRow = rowWidth(slotCount, kSourceCard.width());
    const double mixRow = rowWidth(mixes.size(), kMixCard.width());
    const double outputRow = rowWidth(devices.size(), kDeviceCard.width());
    // The source card's width is the floor, so an empty diagram still has a width.
    const double width = std::max({ kSourceCard.width(), sourceRow, mixRow, outputRow });
    // A row of 400 in a width of 1000 starts at 300 + 26 = 326.
    const auto start = [width](double row) { return (width - row) * 0.5 + kMargin; };

    const double sourceX = start(sourceRow);
    const double sourceStep = kSourceCard.width() + kGap;
    for (qsizetype i = 0; i < sources.size(); ++i)
        geo.sources.insert(
            sources[i], QRectF(QPointF(sourceX + double(i) * sourceStep, kSourcesTop), kSourceCard));
    // The placeholder was counted in the row's width, so it can follow the last source and the row
    // stays centred.
    if (needsPlaceholder)
        geo.placeholder
            = QRectF(QPointF(sourceX + double(sources.size()) * sourceStep, kSourcesTop), kSourceCard);
    if (slotCount > 0)
        geo.tiers.append(tier(QStringLiteral("sources"), sourceX, kSourcesTop));

    if (!mixes.isEmpty()) {
        const double x = start(mixRow);
        for (qsizetype i = 0; i < mixes.size(); ++i)
            geo.mixes.insert(
                mixes[i], QRectF(QPointF(x + double(i) * (kMixCard.width() + kGap), kMixesTop), kMixCard));
        geo.tiers.append(tier(QStringLiteral("mixes"), x, kMixesTop));
    }
    if (!devices.isEmpty()) {
        const double x = start(outputRow);
        for (qsizetype i = 0; i < devices.size(); ++i)
            geo.devices.insert(devices[i],
                QRectF(QPointF(x + double(i) * (kDeviceCard.width() + kGap), kOutputsTop), kDeviceCard));
        geo.tiers.append(tier(QStringLiteral("outputs"), x, kOutputsTop));
    }
    // The height depends only on whether there is an outputs row, not on the other two.
    geo.size = QSizeF(width + 2 * kMargin, devices.isEmpty() ? 594 : 798);
    return geo;
}

RoutingCanvasGeometry mixer(
    const QStringList& sources, const QStringList& mixes, const QStringList& devices, bool needsPlaceholder)
{
    RoutingCanvasGeometry geo;
    double x = kMargin;
    // Call order is the order on screen: each call leaves x where the next card starts.
    const auto place = [&x](QHash<QString, QRectF>& into, const QString& id, QSizeF size) {
        into.insert(id, QRectF(QPointF(x, kSourcesTop), size));
        x += size.width() + kMixerStep;
    };
    for (const auto& id : sources)
        place(geo.sources, id, kSourceCard);
    if (needsPlaceholder) {
        geo.placeholder = QRectF(QPointF(x, kSourcesTop), kSourceCard);
        x += kSourceCard.width() + kMixerStep;
    }
    // On top of the step already taken this makes 26 between groups; it is added even when a group
    // is empty.
    x += kGroupBreak;
    for (const auto& id : mixes)
        place(geo.mixes, id, kMixCard);
    x += kGroupBreak;
    for (const auto& uid : devices)
        place(geo.devices, uid, kDeviceCard);
    // With no cards at all x + kGroupBreak is 26 + 3 * 18 = 80, so the minimum of 228 applies.
    geo.size = QSizeF(std::max(228.0, x + kGroupBreak), 308);
    return geo;
}

} // namespace

RoutingCanvasGeometry compute(const QStringList& sources, const QStringList& mixes,
    const QStringList& devices, bool needsPlaceholder, RoutingCanvasMode mode)
{
    return mode == RoutingCanvasMode::diagram ? diagram(sources, mixes, devices, needsPlaceholder)
                                              : mixer(sources, mixes, devices, needsPlaceholder);
}

} // namespace olbrix::RoutingCanvasLayout
