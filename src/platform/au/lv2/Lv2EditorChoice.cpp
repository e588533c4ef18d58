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

bool hasClass(const EditorFacts& editor, std::string_view uri)
{
    return std::find(editor.classes.begin(), editor.classes.end(), uri) != editor.classes.end();
}

bool isExternal(const EditorFacts& editor)
{
    return hasClass(editor, kExternalUi) || hasClass(editor, kExternalUiOld);
}

std::optional<std::string> missingFeature(const EditorFacts& editor)
{
    for (const auto& feature : editor.requiredFeatures) {
        if (!isGivenEditorFeature(feature))
            return feature;
    }
    return std::nullopt;
}

// Why an editor of this kind is never shown.
std::string kindReason(const EditorFacts& editor)
{
    if (hasClass(editor, LV2_UI__GtkUI) || hasClass(editor, LV2_UI__Gtk3UI)
        || hasClass(editor, LV2_UI_PREFIX "Gtk4UI"))
        return "its editor is a Gtk editor, which cannot be shown in a Qt 6 window";
    if (hasClass(editor, LV2_UI__Qt5UI))
        return "its editor is a Qt 5 editor, which cannot be shown in a Qt 6 application";
    if (hasClass(editor, LV2_UI__Qt4UI))
        return "its editor is a Qt 4 editor, which cannot be shown in a Qt 6 application";
    const std::string kind = editor.classes.empty() ? std::string("none") : editor.classes.front();
    return "its editor is of a kind OLBRIX does not show (" + kind + ")";
}

} // namespace

bool isGivenEditorFeature(std::string_view uri)
{
    return std::find(kGivenFeatures.begin(), kGivenFeatures.end(), uri) != kGivenFeatures.end();
}

EditorChoice chooseEditor(const std::vector<EditorFacts>& editors, std::string_view platform)
{
    if (editors.empty())
        return {};
    std::optional<std::string> featureReason;
    const auto pick = [&](EditorKind kind, auto&& isKind) -> std::optional<EditorChoice> {
        for (std::size_t i = 0; i < editors.size(); ++i) {
            if (!isKind(editors[i]))
                continue;
            if (const auto missing = missingFeature(editors[i])) {
                if (!featureReason)
                    featureReason = "its editor needs " + *missing + ", which OLBRIX does not give";
                continue;
            }
            return EditorChoice { kind, i, {} };
        }
        return std::nullopt;
    };
    auto chosen = pick(EditorKind::embedded, [](const EditorFacts& e) { return hasClass(e, LV2_UI__X11UI); });
    if (!chosen)
        chosen = pick(EditorKind::external, isExternal);
    if (chosen && platform != "xcb") {
        return { EditorKind::generic, std::nullopt,
            "its editor needs an X11 desktop, and OLBRIX runs on " + std::string(platform) };
    }
    if (chosen)
        return *chosen;
    return { EditorKind::generic, std::nullopt,
        featureReason ? *featureReason : kindReason(editors.front()) };
}

} // namespace au::lv2
