#pragma once

#include "platform/au/lv2/Lv2EditorChoice.h"
#include "platform/au/lv2/Lv2EditorLink.h"
#include "platform/au/lv2/Lv2X11.h"
#include "platform/oslog/Logger.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace au::lv2 {

class HostFeatures;
class Unit;

// The plug-in's own editor (LV2 UI), hosted here without any toolkit: an X11 editor made as a child
// of a given native window, or an external editor that opens a window of its own.
//
// Both ways through the unit's parameters: a control the editor writes sets its parameter (an
// atomic the render thread reads each block, so it reaches the plug-in within one block and never
// makes the render thread wait); `idle`, called about 30 times a second, runs the editor's own
// idle work and sends it every control value that changed since it last heard (the plug-in's
// meters, and whatever MIDI, a recall or the generic editor set). After it is made the editor
// hears every control's current value. Atom messages (events, patch:Set/Get) travel both ways by
// the unit's message rings, which the render thread serves at each block while an editor is open.
//
// It holds its unit, so the plug-in outlives it. Main thread only.
class Editor {
public:
    struct Events {
        // The editor asks for a new size (ui:resize).
        std::function<void(WindowSize)> resizeRequested;
    };

    // Makes the editor: `parent` is the native window an embedded editor goes in (unused for an
    // external one). Throws `Error` with the reason when it does not start.
    static std::unique_ptr<Editor> open(std::shared_ptr<Unit> unit, const EditorFacts& facts, EditorKind kind,
        std::uintptr_t parent, const std::string& title, Events events, oslog::Logger logger);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    EditorKind kind() const { return m_kind; }
    // The embedded editor's own window.
    std::uintptr_t window() const { return m_window; }
    WindowSize size() const;
    WindowSizeHints sizeHints() const;
    // The host gave the editor a new size.
    void resize(WindowSize size);

    // The editor's idle work, then the values it has not heard. False once it should close: it asked
    // to (its idle callback, or an external window closed by the user), or its plug-in was made
    // anew (a new sample rate) so what it was given is gone.
    bool idle();
    // An external editor's window.
    void show();
    void hide();

private:
    struct Library;
    struct Features;

    Editor(std::shared_ptr<Unit> unit, EditorKind kind, oslog::Logger logger);
    static void write(
        void* controller, std::uint32_t port, std::uint32_t size, std::uint32_t protocol, const void* buffer);
    void sendChangedValues();
    void sendMessages();

    std::shared_ptr<Unit> m_unit;
    std::unique_ptr<EditorLink> m_link;
    EditorKind m_kind;
    oslog::Logger m_logger;
    std::uint64_t m_generation = 0;
    std::unique_ptr<HostFeatures> m_hostFeatures;
    std::unique_ptr<Features> m_features;
    const void* m_descriptor = nullptr;
    void* m_handle = nullptr;
    void* m_widget = nullptr;
    std::uintptr_t m_window = 0;
    bool m_closeRequested = false;
    bool m_shown = false;
};

} // namespace au::lv2
