/*
 * Shows one mix source as a card and passes fader moves, mute presses and route choices on to the
 * sources model. set() stores a copy of the source and refreshes the pill, fader, mute button,
 * handle and face from it. The controls never edit that copy: they send the source's id to the
 * model, and the card's own figures follow with the next set(). The outputs model is only read,
 * for the names and order of the mixes.
 */
#include "ui/routing/RoutingCanvasSourceCard.h"

#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/FigureText.h"
#include "app/view/PresenceText.h"
#include "ui/palettes/Native.h"
#include "ui/routing/RoutingCanvasCardText.h"
#include "ui/routing/RoutingCanvasDrop.h"
#include "ui/routing/RoutingCanvasView.h"
#include "ui/routing/blocks/RoutingCanvasCardButton.h"
#include "ui/routing/blocks/RoutingCanvasFader.h"
#include "ui/routing/blocks/RoutingCanvasHandle.h"
#include "ui/routing/blocks/RoutingCanvasPill.h"
#include "ui/routing/inspector/RoutingCanvasInspectorRules.h"
#include "ui/symbols/Symbols.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/SourceKindLook.h"
#include "ui/widgets/WidgetStyle.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>

namespace olbrix {

namespace Rules = RoutingCanvasInspectorRules;

namespace {

// The top of the lower part, below the badge and the pill with 11 points around the pill. The
// fader and the level text both start here.
constexpr double kLevelTop
    = RoutingCanvasCard::kPad + RoutingCanvasCard::kBadge + 11 + RoutingCanvasPill::kHeight + 11;
constexpr QSizeF kMuteSize { 26, 22 };

} // namespace

// The fader's length is what remains between kLevelTop and the bottom padding, so it follows the
// card height passed in.
RoutingCanvasSourceCard::RoutingCanvasSourceCard(RoutingCanvasView& root, MixSourcesModel& sources,
    const MixOutputsModel& outputs, const QString& key, const QSizeF& size)
    : RoutingCanvasCard(key, size)
    , m_root(root)
    , m_sources(sources)
    , m_outputs(outputs)
    , m_pill(new RoutingCanvasPill(size.width() - 2 * kPad, this))
    , m_fader(new RoutingCanvasFader(size.height() - kPad - kLevelTop, 13, Native::accent, this))
    , m_mute(new RoutingCanvasCardButton(kMuteSize, {}, this))
    , m_handle(new RoutingCanvasHandle(this))
{
    m_pill->setPos(kPad, kPad + kBadge + 11);
    m_fader->setPos(kPad, kLevelTop);
    // Right of the fader by 8 points, with its lower edge level with the fader's.
    m_mute->setPos(kPad + RoutingCanvasFader::kWidth + 8, size.height() - kPad - kMuteSize.height());
    m_handle->setPos(size.width() / 2, size.height());
    connect(m_pill, &RoutingCanvasPill::aboutToOpen, this, &RoutingCanvasSourceCard::fillRouteMenu);
    // The id is read when the fader moves, as the card has no source yet when this connection is
    // made.
    connect(m_fader, &RoutingCanvasFader::changed, this,
        [this](float gain) { m_sources.setGain(m_channel.id, gain); });
    m_mute->setPressed([this] { toggleMute(); });
    m_mute->setPaint([this](QPainter& painter, const QRectF& rect, bool) {
        const QPalette palette = QApplication::palette();
        const QColor tint = muteTint();
        DesignPaint::fillRounded(painter, rect, 6,
            isMuted() ? DesignPaint::withOpacity(tint, 0.15) : WidgetStyle::quinary(palette));
        DesignPaint::strokeInside(painter, rect, 6, WidgetStyle::quaternary(palette), 0.5);
        // In the 26 by 22 button the 12 point symbol is centred, 7 points in from the left and 5
        // down from the top.
        Symbols::paint(painter, QRectF(rect.center() - QPointF(6, 6), QSizeF(12, 12)), muteSymbol(), tint);
    });
}

void RoutingCanvasSourceCard::set(const MixChannel& channel)
{
    // Stored first, since mixNames(), isMuted() and kindLabel() below read the copy.
    m_channel = channel;
    const bool routed = !channel.destinationIDs.isEmpty();
    m_pill->set(RoutingCanvasCardText::routeLabel(mixNames()), routed);
    m_fader->setGain(channel.gain);
    // A muted source loses its kind's colour on the fader, so the state shows there as well as on
    // the button.
    m_fader->setTint(
        isMuted() ? WidgetStyle::secondary(QApplication::palette()) : Rules::kindTint(channel.kind));
    m_mute->setToolTip(DesignPaint::plainToolTip(muteHelp()));
    // The button's paint closure reads this card's state, so the button cannot know by itself that
    // it must redraw.
    m_mute->update();
    m_handle->set(RoutingCanvasDrop::sourcePayload(channel.id), routed,
        QStringLiteral("Drag onto a mix to route it there"));
    setFace(channel.name, kindLabel(), Rules::kindSymbol(channel.kind), Rules::kindTint(channel.kind));
    update();
}

QString RoutingCanvasSourceCard::kindLabel() const
{
    const QString absence = PresenceText::absence(m_sources, m_channel);
    // The separator is joined to the absence text, so a source that is present shows its kind with
    // no trailing dot.
    const QString dot = absence.isEmpty() ? QString() : QStringLiteral(" \u00B7 ") + absence;
    const QString name = sourceKindLook(m_channel.kind).name.toString();
    // The system mix's card names its kind alone.
    return std::holds_alternative<SystemMixSource>(m_channel.kind) ? name : name + dot;
}

QString RoutingCanvasSourceCard::levelText() const
{
    return FigureText::gain(m_channel.gain);
}

bool RoutingCanvasSourceCard::isMuted() const
{
    // Mute is not stored as a flag but judged from the gain, so moving the fader can change the
    // button, tint and help text too.
    return Rules::isMuted(m_channel.gain);
}

QString RoutingCanvasSourceCard::muteSymbol() const
{
    return isMuted() ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2");
}

QColor RoutingCanvasSourceCard::muteTint() const
{
    return isMuted() ? Native::bad : WidgetStyle::primary(QApplication::palette());
}

QString RoutingCanvasSourceCard::muteHelp() const
{
    return isMuted() ? QStringLiteral("Un-mute") : QStringLiteral("Mute (pulls the fader to \u2212\u221E)");
}

QStringList RoutingCanvasSourceCard::mixNames() const
{
    // Walks the model's mixes, not the source's ids, so names come in the model's order and an id
    // without a mix adds no name.
    QStringList names;
    for (const auto& destination : m_outputs.destinations())
        if (m_channel.destinationIDs.contains(destination.id))
            names.append(destination.name);
    return names;
}

void RoutingCanvasSourceCard::fillRouteMenu(QMenu* menu)
{
    menu->clear();
    // Copied so that the actions keep to the source the menu was filled for, even if set() gives
    // the card another one.
    const QString id = m_channel.id;
    for (const auto& destination : m_outputs.destinations()) {
        QAction* action = menu->addAction(DesignPaint::actionText(destination.name));
        action->setCheckable(true);
        // Asks the model rather than the copy, so the check mark shows the route as it is when the
        // menu opens.
        action->setChecked(m_sources.isRouted(id, destination.id));
        const QString destinationID = destination.id;
        // The action's checked state is not used: the model flips the route from whatever it is at
        // that time.
        connect(action, &QAction::triggered, this,
            [this, id, destinationID] { m_sources.toggleRoute(id, destinationID); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("New Send\u2026")), &QAction::triggered, this,
        [this] { m_root.newSend(); });
}

void RoutingCanvasSourceCard::toggleMute()
{
    // Unmuting is left to the model because a muted copy holds only the muted gain, not the level
    // to return to.
    if (isMuted())
        m_sources.unmute(m_channel.id);
    else
        m_sources.mute(m_channel.id);
}

void RoutingCanvasSourceCard::paintContent(QPainter& painter, const QRectF& rect)
{
    const QPalette palette = QApplication::palette();
    paintHeading(painter, Rules::kindSymbol(m_channel.kind), Rules::kindTint(m_channel.kind), m_channel.name,
        kindLabel(), rect.width() - kPad);

    // The text column begins 8 points right of the fader, in line with the mute button, and ends
    // at the card's padding.
    const double columnLeft = kPad + RoutingCanvasFader::kWidth + 8;
    const double columnWidth = rect.width() - columnLeft - kPad;
    painter.setFont(DesignPaint::font(13, QFont::DemiBold, true));
    painter.setPen(isMuted() ? WidgetStyle::secondary(palette) : WidgetStyle::primary(palette));
    DesignPaint::drawElided(painter, QRectF(columnLeft, kLevelTop, columnWidth, 17),
        Qt::AlignLeft | Qt::AlignVCenter, levelText());
    painter.setFont(WidgetStyle::caption2());
    painter.setPen(WidgetStyle::tertiary(palette));
    // The caption starts 20 points down: 17 for the level's line and a gap of 3.
    DesignPaint::drawElided(painter, QRectF(columnLeft, kLevelTop + 20, columnWidth, 13),
        Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Volume"));
}

} // namespace olbrix
