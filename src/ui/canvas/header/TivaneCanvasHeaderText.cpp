/*
 * Turns states into the words and colours of the header's controls, through functions that keep
 * nothing between calls. Both transport looks pass through one helper, which chooses the grey or
 * the lit set.
 */
#include "ui/canvas/header/TivaneCanvasHeaderText.h"

#include "app/view/FigureText.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"

namespace olbrix::TivaneCanvasHeaderText {

namespace {

TransportLook transportLook(bool on, const QString& onText, const QString& offText, const QColor& colour)
{
    if (!on)
        return { offText, Tivane::dim, TivaneCanvasPalette::label, Tivane::raised, Tivane::lineSoft };
    QColor fill = colour;
    // Only the fill is thinned, to 13 % opacity; dot, words and border keep the full colour.
    fill.setAlphaF(0.13f);
    return { onText, colour, colour, fill, colour };
}

} // namespace

QString layoutTitle(TivaneCanvasLayout layout)
{
    switch (layout) {
    case TivaneCanvasLayout::flow:
        return QStringLiteral("Flow");
    case TivaneCanvasLayout::rack:
        return QStringLiteral("Rack");
    case TivaneCanvasLayout::hub:
        return QStringLiteral("Hub");
    }
    return {};
}

QString delay(double milliseconds)
{
    return FigureText::milliseconds(milliseconds);
}

QString recordTooltip(const std::optional<QString>& captureStatusLine)
{
    // An empty status line is shown as it is; only an absent one gives the fallback.
    return captureStatusLine.value_or(QStringLiteral("Record what this source is playing"));
}

TransportLook engageLook(PresenceText::EngageState state, const QString& label)
{
    using State = PresenceText::EngageState;
    // Idle alone counts as off. Playing nowhere is still lit, in the warning colour, and the label
    // is the same either way.
    return transportLook(
        state != State::idle, label, label, state == State::nowhere ? Tivane::warn : Tivane::accent);
}

TransportLook recordLook(bool recording)
{
    return transportLook(
        recording, QStringLiteral("Recording"), QStringLiteral("Record"), TivaneCanvasPalette::output);
}

} // namespace olbrix::TivaneCanvasHeaderText
