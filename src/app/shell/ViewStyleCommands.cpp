/*
 * Builds the menu's style commands from the current style and the pair.
 */
#include "app/shell/ViewStyleCommands.h"

namespace olbrix {

ViewStyle flippedStyle(ViewStyle current, const StylePair& pair)
{
    // With canvas and console paired and routing current, no command is checked and the flip goes
    // to canvas.
    return current == pair.a() ? pair.b() : pair.a();
}

std::array<ViewStyleCommand, 3> viewStyleCommands(ViewStyle current, const StylePair& pair)
{
    return { {
        { title(pair.a()), current == pair.a(), QStringLiteral("Ctrl+1"), pair.a() },
        { title(pair.b()), current == pair.b(), QStringLiteral("Ctrl+2"), pair.b() },
        { QStringLiteral("Flip A/B"), false, QStringLiteral("Ctrl+\\"), flippedStyle(current, pair) },
    } };
}

} // namespace olbrix
