#pragma once

#include "platform/au/lv2/Lv2EditorChoice.h"
#include "platform/oslog/Logger.h"

#include <QString>
#include <memory>
#include <string>

namespace au {
class AudioUnit;
} // namespace au

namespace au::lv2 {
class Unit;
} // namespace au::lv2

namespace olbrix {

// Which of an installed plug-in's own editors a window shows, if any. Main thread.
struct OwnEditorChoice {
    // None for an effect that is no installed LV2 plug-in.
    std::shared_ptr<au::lv2::Unit> unit;
    au::lv2::EditorChoice choice;
    // The chosen editor's facts (empty for the generic editor).
    au::lv2::EditorFacts facts;

    static OwnEditorChoice of(const std::shared_ptr<au::AudioUnit>& unit);
};

oslog::Logger editorLogger();
// Logs why the plug-in gets the generic editor, once per plug-in for the run.
void logGenericEditor(const au::lv2::Unit& unit, const std::string& reason);

// The texts the editor windows show.
namespace editortext {
QString ownEditorNotShown(const QString& name, const std::string& reason);
QString starting(const QString& name);
QString died(const QString& name, const std::string& reason);
QString hung(const QString& name);
QString openAgain();
} // namespace editortext

} // namespace olbrix
