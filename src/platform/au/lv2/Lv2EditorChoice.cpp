#include "platform/au/lv2/Lv2EditorChoice.h"

#include <algorithm>
#include <array>
#include <lv2/data-access/data-access.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

namespace au::lv2 {

namespace {

constexpr std::array kGivenFeatures {
    std::string_view(LV2_URID__map),
    std::string_view(LV2_URID__unmap),
    std::string_view(LV2_UI__parent),
    std::string_view(LV2_UI__resize),
    std::string_view(LV2_UI__idleInterface),
    std::string_view(LV2_UI__portMap),
    std::string_view(LV2_UI__touch),
    std::string_view(LV2_INSTANCE_ACCESS_URI),
    std::string_view(LV2_DATA_ACCESS_URI),
    std::string_view(LV2_OPTIONS__options),
    std::string_view(LV2_LOG__log),
    std::string_view(kExternalUiHost),
    std::string_view(kExternalUiOld),
    // External editors commonly require their own class: a host that shows such windows.
    std::string_view(kExternalUi),
    // Promises the editor makes about itself.
    std::string_view(LV2_UI__noUserResize),
    std::string_view(LV2_UI__fixedSize),
    std::string_view(LV2_UI_PREFIX "makeResident"),
};

// An editor in a process of its own gets these and no other (an X11 one its parent window too).
constexpr std::array kHostedFeatures {
    std::string_view(LV2_URID__map),
    std::string_view(LV2_URID__unmap),
    std::string_view(LV2_UI__resize),
    std::string_view(LV2_UI__touch),
    std::string_view(LV2_UI__idleInterface),
    std::string_view(LV2_UI__portMap),
    std::string_view(LV2_OPTIONS__options),
    std::string_view(LV2_UI__noUserResize),
    std::string_view(LV2_UI__fixedSize),
    std::string_view(LV2_UI_PREFIX "makeResident"),
};

bool hasClass(const EditorFacts& editor, std::string_view uri)
{
    return std::find(editor.classes.begin(), editor.classes.end(), uri) != editor.classes.end();
}

bool isExternal(const EditorFacts& editor)
{
    return hasClass(editor, kExternalUi) || hasClass(editor, kExternalUiOld);
}

bool isGtk2(const EditorFacts& editor)
{
    return hasClass(editor, LV2_UI__GtkUI);
}

std::optional<std::string> missingFeature(const EditorFacts& editor)
{
    for (const auto& feature : editor.requiredFeatures) {
        if (!isGivenEditorFeature(feature))
            return feature;
    }
    return std::nullopt;
}

bool isX11(const EditorFacts& editor)
{
    return hasClass(editor, LV2_UI__X11UI);
}

std::optional<std::string> missingHostedFeature(const EditorFacts& editor)
{
    for (const auto& feature : editor.requiredFeatures) {
        if (!isHostedEditorFeature(feature) && !(isX11(editor) && feature == LV2_UI__parent))
            return feature;
    }
    return std::nullopt;
}

std::string hostedFeatureReason(const std::string& missing)
{
    if (missing == LV2_INSTANCE_ACCESS_URI || missing == LV2_DATA_ACCESS_URI)
        return "its Gtk editor needs the plug-in's own instance (" + missing
            + "), which an editor in a process of its own cannot reach";
    return "its Gtk editor needs " + missing + ", which OLBRIX's editor host does not give";
}

// Why an editor of this kind is never shown.
std::string kindReason(const EditorFacts& editor)
{
    if (hasClass(editor, LV2_UI__Gtk3UI))
        return "its editor is a Gtk 3 editor; OLBRIX shows Gtk 2 editors only";
    if (hasClass(editor, LV2_UI_PREFIX "Gtk4UI"))
        return "its editor is a Gtk 4 editor; OLBRIX shows Gtk 2 editors only";
    if (hasClass(editor, LV2_UI__Qt5UI))
        return "its editor is a Qt 5 editor, which cannot be shown in a Qt 6 application";
    if (hasClass(editor, LV2_UI__Qt4UI))
        return "its editor is a Qt 4 editor, which cannot be shown in a Qt 6 application";
    const std::string kind = editor.classes.empty() ? std::string("none") : editor.classes.front();
    return "its editor is of a kind OLBRIX does not show (" + kind + ")";
}

// One way of showing an editor, in the order OLBRIX prefers them.
struct Try {
    EditorKind kind;
    bool (*isKind)(const EditorFacts&);
};

// Why the editor cannot be shown as `kind`; none when it can.
std::optional<std::string> refusal(const EditorFacts& editor, EditorKind kind)
{
    if (kind == EditorKind::hosted) {
        const auto missing = missingHostedFeature(editor);
        return missing ? std::optional(hostedFeatureReason(*missing)) : std::nullopt;
    }
    const auto missing = missingFeature(editor);
    return missing ? std::optional("its editor needs " + *missing + ", which OLBRIX does not give")
                   : std::nullopt;
}

// The first editor of the kind that can be shown that way. The first refusal met is kept in
// `featureReason`.
std::optional<EditorChoice> pick(
    const std::vector<EditorFacts>& editors, const Try& attempt, std::optional<std::string>& featureReason)
{
    for (std::size_t i = 0; i < editors.size(); ++i) {
        if (!attempt.isKind(editors[i]))
            continue;
        const auto reason = refusal(editors[i], attempt.kind);
        if (!reason)
            return EditorChoice { attempt.kind, i, {} };
        // An X11 editor the host cannot show is tried here next, which explains itself.
        if (!featureReason && !(attempt.kind == EditorKind::hosted && isX11(editors[i])))
            featureReason = reason;
    }
    return std::nullopt;
}

} // namespace

bool isGivenEditorFeature(std::string_view uri)
{
    return std::find(kGivenFeatures.begin(), kGivenFeatures.end(), uri) != kGivenFeatures.end();
}

bool isHostedEditorFeature(std::string_view uri)
{
    return std::find(kHostedFeatures.begin(), kHostedFeatures.end(), uri) != kHostedFeatures.end();
}

EditorChoice chooseEditor(const std::vector<EditorFacts>& editors, std::string_view platform)
{
    if (editors.empty())
        return {};
    // An X11 editor goes to the editor host, where its crash cannot end OLBRIX, unless it needs what
    // only OLBRIX's own process has (the plug-in's instance): then it is embedded here.
    const Try tries[] = {
        { EditorKind::hosted, isX11 },
        { EditorKind::embedded, isX11 },
        { EditorKind::external, isExternal },
        { EditorKind::hosted, isGtk2 },
    };
    std::optional<std::string> featureReason;
    for (const Try& attempt : tries) {
        if (const auto chosen = pick(editors, attempt, featureReason)) {
            if (platform != "xcb")
                return { EditorKind::generic, std::nullopt,
                    "its editor needs an X11 desktop, and OLBRIX runs on " + std::string(platform) };
            return *chosen;
        }
    }
    return { EditorKind::generic, std::nullopt,
        featureReason ? *featureReason : kindReason(editors.front()) };
}

} // namespace au::lv2
