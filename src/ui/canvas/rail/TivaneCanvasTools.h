#pragma once

#include "core/SourceKind.h"

#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace olbrix {

// What a click in the tool rail asks of the mix, as a value: the rail performs it at the click,
// the catalogue's tests compare it.
namespace TivaneCanvasToolAction {
struct AddChannel {
    SourceKind kind;
    QString name;
    friend bool operator==(const AddChannel&, const AddChannel&) = default;
};
// An application, under the name the application model gives it at the click.
struct AddApp {
    std::uint32_t processObjectID = 0;
    friend bool operator==(const AddApp&, const AddApp&) = default;
};
struct RemoveChannel {
    QString channelID;
    friend bool operator==(const RemoveChannel&, const RemoveChannel&) = default;
};
struct AddSend {
    friend bool operator==(const AddSend&, const AddSend&) = default;
};
struct RequestPlugin {
    QString destID;
    friend bool operator==(const RequestPlugin&, const RequestPlugin&) = default;
};
// Flips one device in the destination's outputs as they are at the click.
struct ToggleOutput {
    QString uid;
    QString destID;
    friend bool operator==(const ToggleOutput&, const ToggleOutput&) = default;
};
} // namespace TivaneCanvasToolAction

using TivaneCanvasAction = std::variant<TivaneCanvasToolAction::AddChannel, TivaneCanvasToolAction::AddApp,
    TivaneCanvasToolAction::RemoveChannel, TivaneCanvasToolAction::AddSend,
    TivaneCanvasToolAction::RequestPlugin, TivaneCanvasToolAction::ToggleOutput>;

// One entry of a tool's list; `id` is unique within its tool.
struct TivaneCanvasChoice {
    QString id;
    QString name;
    // The entry's tooltip.
    QString detail;
    bool isOn = false;
    TivaneCanvasAction action;
    friend bool operator==(const TivaneCanvasChoice&, const TivaneCanvasChoice&) = default;
};

// A tool acts at a click, or opens its list of choices; `id` is unique across the rail.
struct TivaneCanvasTool {
    QString id;
    QString mark;
    QString label;
    std::optional<TivaneCanvasAction> action;
    std::vector<TivaneCanvasChoice> choices;
    friend bool operator==(const TivaneCanvasTool&, const TivaneCanvasTool&) = default;
};

// The group's `id` is also its title.
struct TivaneCanvasToolGroup {
    QString id;
    QColor tint;
    QString hint;
    std::vector<TivaneCanvasTool> tools;
    friend bool operator==(const TivaneCanvasToolGroup&, const TivaneCanvasToolGroup&) = default;
};

} // namespace olbrix
