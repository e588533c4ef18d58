#pragma once

#include "app/shell/StylePair.h"
#include "app/shell/ViewStyle.h"

#include <QString>
#include <array>

namespace olbrix {

// One item of the View menu's style commands; choosing it makes `target` the current style.
struct ViewStyleCommand {
    QString title;
    bool checked; // shown with a check mark
    QString shortcut; // portable key-sequence text
    ViewStyle target;

    friend bool operator==(const ViewStyleCommand&, const ViewStyleCommand&) = default;
};

// The commands in menu order: the pair's left style (Ctrl+1), its right style (Ctrl+2), then
// "Flip A/B" (Ctrl+\). A divider follows them in the menu.
std::array<ViewStyleCommand, 3> viewStyleCommands(ViewStyle current, const StylePair& pair);

// The style "Flip A/B" makes current: the right one when the left is current, else the left.
ViewStyle flippedStyle(ViewStyle current, const StylePair& pair);

} // namespace olbrix
