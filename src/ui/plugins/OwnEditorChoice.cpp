/*
 * Picks which of an LV2 plug-in's own editors a window can show, and supplies the log line and
 * translated messages around that choice. `of` reads the plug-in's editors, has one chosen to suit
 * the running Qt platform, and returns unit, choice and facts together. A window that falls back
 * to the generic editor passes the reason to logGenericEditor.
 */
#include "ui/plugins/OwnEditorChoice.h"

#include "platform/au/lv2/Lv2EditorFacts.h"
#include "platform/au/lv2/Lv2Unit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <set>

namespace olbrix {

OwnEditorChoice OwnEditorChoice::of(const std::shared_ptr<au::AudioUnit>& unit)
{
    OwnEditorChoice result;
    result.unit = std::dynamic_pointer_cast<au::lv2::Unit>(unit);
    if (!result.unit)
        return result;
    const auto editors = au::lv2::readEditors(*result.unit->plugin());
    // The Qt platform name, such as "xcb" or "wayland", takes part in the choice, so the
    // QGuiApplication must exist by now.
    result.choice = au::lv2::chooseEditor(editors, QGuiApplication::platformName().toStdString());
    // The choice holds an index into this very list, so the facts are copied out before the list
    // goes out of scope.
    if (result.choice.editor)
        result.facts = editors[*result.choice.editor];
    return result;
}

oslog::Logger editorLogger()
{
    return oslog::Logger("org.olbrix.olbrix", "lv2");
}

void logGenericEditor(const au::lv2::Unit& unit, const std::string& reason)
{
    static std::set<std::string> logged;
    // The reason is tested first, so a call without one does not use up the plug-in's single log
    // line. The URI is the key, so two plug-ins of the same name are logged separately.
    if (reason.empty() || !logged.insert(unit.facts().uri).second)
        return;
    editorLogger().info("generic editor for " + unit.facts().name + " <" + unit.facts().uri + ">: " + reason);
}

namespace editortext {

QString ownEditorNotShown(const QString& name, const std::string& reason)
{
    // Both texts go in with one `arg` call, so a "%2" inside a plug-in's name is not taken for a
    // placeholder.
    return QCoreApplication::translate("PluginEditor", "%1's own editor cannot be shown: %2.")
        .arg(name, QString::fromStdString(reason));
}

QString starting(const QString& name)
{
    return QCoreApplication::translate("PluginEditor", "Opening %1's editor…").arg(name);
}

QString died(const QString& name, const std::string& reason)
{
    return QCoreApplication::translate("PluginEditor", "%1's editor stopped: %2. The plug-in plays on.")
        .arg(name, QString::fromStdString(reason));
}

QString hung(const QString& name)
{
    return QCoreApplication::translate(
        "PluginEditor", "%1's editor stopped answering and was closed. The plug-in plays on.")
        .arg(name);
}

QString openAgain()
{
    return QCoreApplication::translate("PluginEditor", "Open Editor Again");
}

} // namespace editortext

} // namespace olbrix
