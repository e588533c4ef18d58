/*
 * Pins down which of a plug-in's declared editors is shown, how it is shown, and what the user is
 * told when none can be. Editor descriptions built as constants go into `chooseEditor` in lists,
 * together with the name of the window platform, and the kind, index and reason that come back are
 * compared with a table. Two further tests fix the feature lists behind those choices: what can be
 * given to an editor at all, and what can be given to one in a process of its own.
 */
#include "platform/au/lv2/Lv2EditorChoice.h"

#include <gtest/gtest.h>
#include <lv2/ui/ui.h>

namespace au::lv2 {
namespace {

// The two paths are the same for each editor made here, so a difference in outcome comes from the
// classes, the required features or the order in the list.
EditorFacts editor(const char* uri, std::vector<std::string> classes, std::vector<std::string> required = {})
{
    return { uri, std::move(classes), "/lib/ui.so", "/lib/", std::move(required) };
}

// Its twin `kX11NeedsInstance` also requires instance access, which is what moves an X11 editor
// from `hosted` to `embedded`.
const EditorFacts kX11 = editor("urn:x11", { LV2_UI__X11UI }, { LV2_UI__parent, LV2_UI__idleInterface });
const EditorFacts kExternal = editor("urn:ext", { kExternalUi }, { kExternalUiHost });
// As x42's meters declare theirs.
const EditorFacts kExternalNeedsItsClass
    = editor("urn:ext-class", { kExternalUi }, { kExternalUi, LV2_UI__idleInterface });
// Requires instance access and is still expected to be shown as `external`: that requirement rules
// out the separate editor host, not this kind.
const EditorFacts kExternalOld
    = editor("urn:old", { kExternalUiOld }, { "http://lv2plug.in/ns/ext/instance-access" });
const EditorFacts kGtk = editor("urn:gtk", { LV2_UI__GtkUI });
// As Calf declares its two: one for any host, one that needs the plug-in's instance.
const EditorFacts kGtkCalf = editor("urn:gtk2-gui", { LV2_UI__GtkUI }, { LV2_UI_PREFIX "makeResident" });
// Two of its requirements cannot be met in the editor host; the expected reason names the first of
// them in this order, instance-access.
const EditorFacts kGtkNeedsInstance = editor("urn:gtk2-gui-req", { LV2_UI__GtkUI },
    { LV2_UI_PREFIX "makeResident", "http://lv2plug.in/ns/ext/instance-access",
        "http://lv2plug.in/ns/ext/data-access" });
// The log feature is on the list of given features but the editor host lacks it, so a Gtk 2 editor
// that requires it is refused with a reason that speaks of the host.
const EditorFacts kGtkNeedsMore
    = editor("urn:gtk-more", { LV2_UI__GtkUI }, { "http://lv2plug.in/ns/ext/log#log" });
// This one, `kQt5` and `kOther` require no feature, so they are refused for their class alone.
const EditorFacts kGtk3 = editor("urn:gtk3", { LV2_UI__Gtk3UI });
const EditorFacts kQt5 = editor("urn:qt5", { LV2_UI__Qt5UI });
const EditorFacts kX11NeedsMore = editor("urn:x11-more", { LV2_UI__X11UI }, { "urn:unknown-feature" });
// As x42's goniometer declares its editor.
const EditorFacts kX11NeedsInstance = editor(
    "urn:x11-instance", { LV2_UI__X11UI }, { LV2_UI__parent, "http://lv2plug.in/ns/ext/instance-access" });
const EditorFacts kOther = editor("urn:cocoa", { LV2_UI__CocoaUI });

// `chosen` is an index into `editors`, and is empty where the kind is `generic`. `reason` is the
// exact text expected; it stays empty when an editor is chosen, and also when the plug-in has
// none, since nothing was turned down.
struct Case {
    const char* name;
    std::vector<EditorFacts> editors;
    const char* platform;
    EditorKind kind;
    std::optional<std::size_t> chosen;
    std::string reason;
};

TEST(Lv2EditorChoice, WhichEditorAPlugInGets)
{
    // Preference goes by kind and not by place in the list: { kExternal, kX11 } gives index 1, and
    // so does { kGtk, kExternal }. Among X11 editors, one the host can show goes before one that
    // must be embedded. When nothing can be shown, one reason is picked: for { kGtk3,
    // kX11NeedsMore } it is the X11 editor's missing feature, though the Gtk 3 editor stands
    // first. On a platform other than "xcb" even an external editor is refused.
    const std::vector<Case> cases {
        { "no editor of its own", {}, "xcb", EditorKind::generic, std::nullopt, "" },
        { "an X11 editor in the editor host", { kX11 }, "xcb", EditorKind::hosted, 0, "" },
        { "X11 needing the instance is embedded", { kX11NeedsInstance }, "xcb", EditorKind::embedded, 0, "" },
        { "X11 the host can show first", { kX11NeedsInstance, kX11 }, "xcb", EditorKind::hosted, 1, "" },
        { "X11 before external", { kExternal, kX11 }, "xcb", EditorKind::hosted, 1, "" },
        { "Gtk beside X11: X11", { kGtk, kX11 }, "xcb", EditorKind::hosted, 1, "" },
        { "external", { kExternal }, "xcb", EditorKind::external, 0, "" },
        { "external requiring its own class", { kExternalNeedsItsClass }, "xcb", EditorKind::external, 0,
            "" },
        { "external, older name", { kExternalOld }, "xcb", EditorKind::external, 0, "" },
        { "Gtk 2 in the editor host", { kGtk }, "xcb", EditorKind::hosted, 0, "" },
        { "Calf's pair: the one that needs no instance", { kGtkNeedsInstance, kGtkCalf }, "xcb",
            EditorKind::hosted, 1, "" },
        { "Gtk 2 needing the instance", { kGtkNeedsInstance }, "xcb", EditorKind::generic, std::nullopt,
            "its Gtk editor needs the plug-in's own instance (http://lv2plug.in/ns/ext/instance-access), "
            "which an editor in a process of its own cannot reach" },
        { "Gtk 2 needing a feature the host lacks", { kGtkNeedsMore }, "xcb", EditorKind::generic,
            std::nullopt,
            "its Gtk editor needs http://lv2plug.in/ns/ext/log#log, which OLBRIX's editor host does not "
            "give" },
        { "external before Gtk 2", { kGtk, kExternal }, "xcb", EditorKind::external, 1, "" },
        { "Gtk 3", { kGtk3 }, "xcb", EditorKind::generic, std::nullopt,
            "its editor is a Gtk 3 editor; OLBRIX shows Gtk 2 editors only" },
        { "Qt 5", { kQt5 }, "xcb", EditorKind::generic, std::nullopt,
            "its editor is a Qt 5 editor, which cannot be shown in a Qt 6 application" },
        { "another kind", { kOther }, "xcb", EditorKind::generic, std::nullopt,
            "its editor is of a kind OLBRIX does not show (" LV2_UI__CocoaUI ")" },
        { "a feature not given", { kX11NeedsMore }, "xcb", EditorKind::generic, std::nullopt,
            "its editor needs urn:unknown-feature, which OLBRIX does not give" },
        { "a feature not given, then external", { kX11NeedsMore, kExternal }, "xcb", EditorKind::external, 1,
            "" },
        { "a feature not given beside Gtk 2", { kGtk, kX11NeedsMore }, "xcb", EditorKind::hosted, 0, "" },
        { "a feature not given beside Gtk 3", { kGtk3, kX11NeedsMore }, "xcb", EditorKind::generic,
            std::nullopt, "its editor needs urn:unknown-feature, which OLBRIX does not give" },
        { "not on X11", { kX11 }, "wayland", EditorKind::generic, std::nullopt,
            "its editor needs an X11 desktop, and OLBRIX runs on wayland" },
        { "offscreen", { kExternal }, "offscreen", EditorKind::generic, std::nullopt,
            "its editor needs an X11 desktop, and OLBRIX runs on offscreen" },
        { "Gtk 2, not on X11", { kGtk }, "wayland", EditorKind::generic, std::nullopt,
            "its editor needs an X11 desktop, and OLBRIX runs on wayland" },
    };
    for (const auto& c : cases) {
        const EditorChoice choice = chooseEditor(c.editors, c.platform);
        // The kind alone would not tell two editors of the same class apart: Calf's pair is
        // `hosted` either way, and the index 1 shows that the one needing no instance was taken.
        EXPECT_EQ(choice.kind, c.kind) << c.name;
        EXPECT_EQ(choice.editor, c.chosen) << c.name;
        EXPECT_EQ(choice.reason, c.reason) << c.name;
    }
}

TEST(Lv2EditorChoice, GivenFeaturesAreTheOnesTheHostHandsOutOrPromises)
{
    // `kExternalUi` is a class, yet it has to count as a feature too, because some editors require
    // their own class, as `kExternalNeedsItsClass` does.
    for (const char* uri :
        { LV2_UI__parent, LV2_UI__resize, LV2_UI__idleInterface, LV2_UI__portMap, LV2_UI__touch,
            "http://lv2plug.in/ns/ext/instance-access", "http://lv2plug.in/ns/ext/data-access",
            "http://lv2plug.in/ns/ext/urid#map", "http://lv2plug.in/ns/ext/urid#unmap",
            "http://lv2plug.in/ns/ext/options#options", "http://lv2plug.in/ns/ext/log#log", kExternalUiHost,
            kExternalUi, LV2_UI__noUserResize, LV2_UI__fixedSize })
        EXPECT_TRUE(isGivenEditorFeature(uri)) << uri;
    // The worker's schedule feature is accepted when a plug-in requires it, but it is not among
    // those given to editors.
    for (const char* uri : { LV2_UI__portSubscribe, "http://lv2plug.in/ns/ext/worker#schedule", "" })
        EXPECT_FALSE(isGivenEditorFeature(uri)) << uri;
}

TEST(Lv2EditorChoice, AnEditorInItsOwnProcessIsGivenNoAccessToThePlugInsInstance)
{
    // `kGtkCalf` can be hosted because makeResident is in this list.
    for (const char* uri : { LV2_UI__resize, LV2_UI__idleInterface, LV2_UI__portMap, LV2_UI__touch,
             LV2_UI__noUserResize, "http://lv2plug.in/ns/ext/urid#map",
             "http://lv2plug.in/ns/ext/options#options", LV2_UI_PREFIX "makeResident" })
        EXPECT_TRUE(isHostedEditorFeature(uri)) << uri;
    // Instance and data access hand over pointers that mean something only inside the plug-in's
    // process. `LV2_UI__parent` is absent from the hosted features as well, yet `kX11` requires it
    // and is expected to be hosted, so this function alone does not decide whether an X11 editor
    // can go to the host.
    for (const char* uri : { "http://lv2plug.in/ns/ext/instance-access",
             "http://lv2plug.in/ns/ext/data-access", LV2_UI__parent, kExternalUiHost })
        EXPECT_FALSE(isHostedEditorFeature(uri)) << uri;
}

} // namespace
} // namespace au::lv2
