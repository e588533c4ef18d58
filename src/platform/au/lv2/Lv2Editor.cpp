/*
 * Opens a plug-in's own editor from its library, either embedded in a parent window or as an
 * external window, and keeps it supplied with values. Opening builds the feature list and the link
 * before the editor starts, since the editor may use both while starting. After that the owner
 * calls `idle` repeatedly: it lets the editor work, then passes on changed values and messages,
 * and returns false once the editor should be closed. What the user does in the editor comes back
 * through `write` to the link.
 */
#include "platform/au/lv2/Lv2Editor.h"

#include "platform/au/Error.h"
#include "platform/au/lv2/Lv2HostFeatures.h"
#include "platform/au/lv2/Lv2Instance.h"
#include "platform/au/lv2/Lv2UiDescriptor.h"
#include "platform/au/lv2/Lv2Unit.h"

#include <cstring>
#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/data-access/data-access.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <map>
#include <vector>

namespace au::lv2 {

namespace {

// The external-window convention's two structures, as its editors and hosts lay them out.
struct ExternalWidget {
    void (*run)(ExternalWidget* widget);
    void (*show)(ExternalWidget* widget);
    void (*hide)(ExternalWidget* widget);
};
struct ExternalHost {
    void (*closed)(LV2UI_Controller controller);
    const char* humanID;
};

// Editor libraries stay loaded for the run: many start threads or register toolkit types that
// outlive their last editor, and unloading them under those ends the process.
void* loadLibrary(const std::string& path, std::string& error)
{
    // The map has no lock, so calls must not overlap.
    static std::map<std::string, void*> loaded;
    if (const auto it = loaded.find(path); it != loaded.end())
        return it->second;
    // RTLD_NOW makes a missing symbol fail here, with a message, instead of ending the process at
    // its first use. RTLD_LOCAL keeps one editor's symbols from serving another's.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        error = reason ? reason : "unknown reason";
        return nullptr;
    }
    loaded.emplace(path, library);
    return library;
}

} // namespace

// What the editor is given beyond the plug-in's own features; the editor keeps pointers into it.
struct Editor::Features {
    Editor* editor = nullptr;
    Events events;
    // `externalHost` points at this string's characters, so it must not change once they are set.
    std::string humanID;
    LV2UI_Resize resize {};
    LV2UI_Port_Map portMap {};
    LV2UI_Touch touch {};
    LV2_Extension_Data_Feature dataAccess {};
    ExternalHost externalHost {};
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> pointers;

    // Returns 0 when the request is accepted and 1 for a size that is not positive. The window is
    // not resized here; that is left to whoever handles the event.
    static int requestResize(LV2UI_Feature_Handle handle, int width, int height)
    {
        auto* self = static_cast<Features*>(handle);
        if (width <= 0 || height <= 0)
            return 1;
        if (self->events.resizeRequested)
            self->events.resizeRequested({ width, height });
        return 0;
    }
    // Searches the plug-in's ports by symbol. An unknown or null symbol gives
    // LV2UI_INVALID_PORT_INDEX.
    static std::uint32_t portIndex(LV2UI_Feature_Handle handle, const char* symbol)
    {
        const auto* self = static_cast<Features*>(handle);
        if (symbol) {
            for (const auto& port : self->editor->m_unit->facts().ports) {
                if (port.symbol == symbol)
                    return port.index;
            }
        }
        return LV2UI_INVALID_PORT_INDEX;
    }
    // A gesture's start and end change nothing here: every move arrives through `write`.
    static void touched(LV2UI_Feature_Handle, std::uint32_t, bool) { }
    static void externalClosed(LV2UI_Controller controller)
    {
        // Only a flag is set, because the editor's own code is still running when it calls this;
        // the next check in `idle` reports the close.
        static_cast<Editor*>(controller)->m_closeRequested = true;
    }
};

Editor::Editor(std::shared_ptr<Unit> unit, EditorKind kind, oslog::Logger logger)
    : m_unit(std::move(unit))
    , m_kind(kind)
    , m_logger(std::move(logger))
{
}

// Every refusal throws an Error. Once the editor object exists, its destructor clears up after a
// throw, and cleanup runs only if the editor had started.
std::unique_ptr<Editor> Editor::open(std::shared_ptr<Unit> unit, const EditorFacts& facts, EditorKind kind,
    std::uintptr_t parent, const std::string& title, Events events, oslog::Logger logger)
{
    const auto refuse = [](const std::string& reason) { throw Error(kErrorInstanceRefused, reason); };
    if (kind == EditorKind::generic)
        refuse("the generic editor is not the plug-in's own");
    LilvInstance* instance = unit->firstInstance();
    if (!instance)
        refuse("the plug-in has no instance");
    std::string error;
    void* library = loadLibrary(facts.binaryPath, error);
    if (!library)
        refuse("its editor's binary could not be opened (" + error + ")");
    const LV2UI_Descriptor* descriptor = findUiDescriptor(library, facts.uri.c_str());
    if (!descriptor || !descriptor->instantiate)
        refuse("its editor's binary does not hold the editor");

    std::unique_ptr<Editor> editor(new Editor(std::move(unit), kind, std::move(logger)));
    // `unit` has been moved from by now, so the plug-in is reached through the editor's own
    // pointer.
    Unit& owner = *editor->m_unit;
    // Remembers which instance the handles below belong to, so that `idle` can tell when it has
    // been replaced.
    editor->m_generation = owner.instanceGeneration();
    editor->m_hostFeatures = std::make_unique<HostFeatures>(
        owner.sampleRate(), owner.maximumFramesToRender(), sequenceSize(owner.facts()), editor->m_logger);
    editor->m_features = std::make_unique<Features>();
    // The features live on the heap, so the addresses handed out below stay valid for as long as
    // the editor object does.
    Features& given = *editor->m_features;
    given.editor = editor.get();
    given.events = std::move(events);
    given.humanID = title;
    given.resize = { &given, Features::requestResize };
    given.portMap = { &given, Features::portIndex };
    given.touch = { &given, Features::touched };
    given.dataAccess.data_access = lilv_instance_get_descriptor(instance)->extension_data;
    given.externalHost = { Features::externalClosed, given.humanID.c_str() };
    // The host's list ends with a null pointer. The features are copied, but their data still
    // belongs to `m_hostFeatures`, which must therefore live as long.
    for (const LV2_Feature* const* f = editor->m_hostFeatures->features(); *f; ++f)
        given.features.push_back(**f);
    given.features.push_back({ LV2_UI__resize, &given.resize });
    given.features.push_back({ LV2_UI__portMap, &given.portMap });
    given.features.push_back({ LV2_UI__touch, &given.touch });
    // Carries no data: its presence alone tells the editor that its idle function will be called.
    given.features.push_back({ LV2_UI__idleInterface, nullptr });
    // Gives the editor direct access to the running instance, which is why it must not go on
    // working once the plug-in is started anew.
    given.features.push_back({ LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(instance) });
    given.features.push_back({ LV2_DATA_ACCESS_URI, &given.dataAccess });
    if (kind == EditorKind::embedded) {
        given.features.push_back({ LV2_UI__parent, reinterpret_cast<void*>(parent) });
    } else {
        // The same structure is offered under all three names, so an editor finds it whichever one
        // it looks for.
        given.features.push_back({ kExternalUiHost, &given.externalHost });
        given.features.push_back({ kExternalUiOld, &given.externalHost });
        given.features.push_back({ kExternalUi, &given.externalHost });
    }
    // Only now is the vector complete; taking addresses while it still grew would leave them
    // dangling after a reallocation.
    for (const auto& feature : given.features)
        given.pointers.push_back(&feature);
    given.pointers.push_back(nullptr);

    // Must exist before `instantiate`, during which the editor may already call `write`.
    editor->m_link = std::make_unique<EditorLink>(editor->m_unit, editor->m_logger);
    LV2UI_Widget widget = nullptr;
    editor->m_descriptor = descriptor;
    editor->m_handle = descriptor->instantiate(descriptor, owner.facts().uri.c_str(),
        facts.bundlePath.c_str(), write, editor.get(), &widget, given.pointers.data());
    if (!editor->m_handle)
        refuse("its editor did not start");
    editor->m_widget = widget;
    if (kind == EditorKind::embedded) {
        // An editor may return no widget and yet have made a window inside the parent, so the
        // parent's first child is tried next; 0 means there is none.
        editor->m_window
            = widget ? reinterpret_cast<std::uintptr_t>(widget) : x11::firstChild(parent).value_or(0);
        if (!editor->m_window)
            refuse("its editor made no window");
    } else if (!widget) {
        refuse("its editor made no window");
    }
    // Gives the new editor its first values before the caller sees it.
    editor->sendChangedValues();
    return editor;
}

Editor::~Editor()
{
    // Comes before cleanup, because the widget belongs to the editor and may be gone afterwards.
    // If opening failed, nothing was shown and this does nothing.
    hide();
    if (m_handle) {
        const auto* descriptor = static_cast<const LV2UI_Descriptor*>(m_descriptor);
        if (descriptor->cleanup)
            descriptor->cleanup(m_handle);
    }
}

WindowSize Editor::size() const
{
    // A window that cannot be asked gives an empty size, which `resize` ignores.
    return x11::windowSize(m_window).value_or(WindowSize {});
}

WindowSizeHints Editor::sizeHints() const
{
    return x11::sizeHints(m_window);
}

// Resizes the X11 window first and then tells the editor, if it offers a resize function, so that
// it can lay itself out anew. External editors manage their own window.
void Editor::resize(WindowSize size)
{
    if (m_kind != EditorKind::embedded || size.isEmpty())
        return;
    x11::resize(m_window, size);
    const auto* descriptor = static_cast<const LV2UI_Descriptor*>(m_descriptor);
    if (!descriptor->extension_data)
        return;
    if (const auto* resize = static_cast<const LV2UI_Resize*>(descriptor->extension_data(LV2_UI__resize));
        resize && resize->ui_resize)
        resize->ui_resize(m_handle, size.width, size.height);
}

bool Editor::idle()
{
    // Checked before any of the editor's code runs, since the editor may hold the handle of the
    // instance that was replaced.
    if (m_unit->instanceGeneration() != m_generation) {
        m_logger.info("closed the editor of " + m_unit->facts().name + ": its plug-in was started anew");
        return false;
    }
    if (m_closeRequested)
        return false;
    const auto* descriptor = static_cast<const LV2UI_Descriptor*>(m_descriptor);
    // An external editor is driven by its widget's `run`, an embedded one by the idle interface,
    // if it has one.
    if (m_kind == EditorKind::external) {
        auto* widget = static_cast<ExternalWidget*>(m_widget);
        if (widget->run)
            widget->run(widget);
    } else if (descriptor->extension_data) {
        const auto* interface = static_cast<const LV2UI_Idle_Interface*>(
            descriptor->extension_data(LV2_UI__idleInterface));
        // A result other than 0 is the editor's way of saying that it has closed.
        if (interface && interface->idle && interface->idle(m_handle) != 0)
            m_closeRequested = true;
    }
    // Asked again because `run` or the idle call may just have set it; a closed editor must get no
    // more port events.
    if (m_closeRequested)
        return false;
    sendChangedValues();
    sendMessages();
    return true;
}

void Editor::show()
{
    if (m_kind != EditorKind::external)
        return;
    auto* widget = static_cast<ExternalWidget*>(m_widget);
    if (widget->show)
        widget->show(widget);
    m_shown = true;
}

void Editor::hide()
{
    if (m_kind != EditorKind::external || !m_shown)
        return;
    // Cleared first, so the widget is hidden once per `show`, even when the destructor calls this
    // again.
    m_shown = false;
    auto* widget = static_cast<ExternalWidget*>(m_widget);
    if (widget->hide)
        widget->hide(widget);
}

// A plain function for the editor's C interface; `controller` is the Editor pointer given to
// `instantiate`.
void Editor::write(
    void* controller, std::uint32_t port, std::uint32_t size, std::uint32_t protocol, const void* buffer)
{
    static_cast<Editor*>(controller)->m_link->write(port, size, protocol, buffer);
}

void Editor::sendMessages()
{
    const auto* descriptor = static_cast<const LV2UI_Descriptor*>(m_descriptor);
    if (!descriptor->port_event)
        return;
    // The number that marks the data as an event is the same for the whole batch, so it is asked
    // for once.
    const std::uint32_t transfer = m_link->eventTransfer();
    m_link->sendMessages([&](std::uint32_t port, std::uint32_t size, const void* atom) {
        descriptor->port_event(m_handle, port, size, transfer, atom);
    });
}

void Editor::sendChangedValues()
{
    const auto* descriptor = static_cast<const LV2UI_Descriptor*>(m_descriptor);
    if (!descriptor || !descriptor->port_event)
        return;
    m_link->sendChangedValues([&](std::uint32_t port, float value) {
        // Protocol 0 means a single plain float, so the size is that of `value`. The pointer is
        // good only during the call.
        descriptor->port_event(m_handle, port, sizeof value, 0, &value);
    });
}

} // namespace au::lv2
