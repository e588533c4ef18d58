#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace au::lv2 {

// The editor URIs of the external-window convention (a window the editor opens itself); the
// second is the convention's older name.
inline constexpr const char* kExternalUi = "http://kxstudio.sf.net/ns/lv2ext/external-ui#Widget";
inline constexpr const char* kExternalUiOld = "http://nedko.arnaudov.name/lv2/external_ui/";
// What an external editor asks of its host: where to say that its window was closed.
inline constexpr const char* kExternalUiHost = "http://kxstudio.sf.net/ns/lv2ext/external-ui#Host";

// What the plug-in's data says about one of its editors (`ui:ui`). Plain data.
struct EditorFacts {
    std::string uri;
    // Its classes (ui:X11UI, ui:GtkUI, …).
    std::vector<std::string> classes;
    std::string binaryPath;
    std::string bundlePath;
    std::vector<std::string> requiredFeatures;
};

enum class EditorKind {
    // The plug-in's X11 editor, made in OLBRIX's process and embedded in the slot's window (one that
    // needs the plug-in's instance).
    embedded,
    // The plug-in's editor in a window of its own.
    external,
    // The plug-in's X11 or Gtk 2 editor, shown by the editor host program and adopted into the
    // slot's window.
    hosted,
    // The generic editor.
    generic,
};

struct EditorChoice {
    EditorKind kind = EditorKind::generic;
    // The chosen editor's index in the facts given; none for the generic editor.
    std::optional<std::size_t> editor;
    // Why the plug-in's own editor is not shown; empty when it is, or when it has none.
    std::string reason;
};

// Which editor a plug-in gets, from its editors' data alone. Pure; any thread.
//
// An X11 editor is shown by the editor host program, or embedded in OLBRIX's process when it needs
// what only that process has (the plug-in's instance); else an external one opens its own window;
// else a Gtk 2 editor is shown by the editor host program. Each only when every feature it requires
// is one given where it runs, and only when the desktop runs on X11 (`platform` is Qt's platform
// name, "xcb" on X11).
// Everything else gets the generic editor, with the reason.
EditorChoice chooseEditor(const std::vector<EditorFacts>& editors, std::string_view platform);

// True for a feature URI OLBRIX gives an editor, or one that only describes the editor.
bool isGivenEditorFeature(std::string_view uri);
// The same for an editor in the editor host program, which cannot reach the plug-in's instance.
bool isHostedEditorFeature(std::string_view uri);

} // namespace au::lv2
