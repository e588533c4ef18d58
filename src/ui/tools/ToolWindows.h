#pragma once

#include "ui/tools/ToolSourceLists.h"

class QWidget;

namespace olbrix {

class AppModel;
class WindowRegistry;

// The tool windows' factories, one per window id. Each builds a fresh, parentless view.
// Main thread only.

// What the capture and bench pickers list, read from the application model.
ToolSourceLists toolSourceLists(AppModel& model);

// "capture": a view of `model.capture()`, asked for when the window is first shown; its pickers
// follow the process and device inventories.
QWidget* makeCaptureWindow(AppModel& model);
// "probe": a bench view that makes its own bench controller, with the model's capture
// permission, when first shown, and stops it when closed.
QWidget* makeProbeWindow(AppModel& model);
// "pianoroll": the MIDI journal; uses no application model.
QWidget* makePianoRollWindow();
// "plugins": its own catalogue model; uses no application model.
QWidget* makePluginBrowserWindow();

// Gives the registry the factories of "capture", "probe", "pianoroll" and "plugins".
void installToolWindows(WindowRegistry& registry, AppModel& model);

} // namespace olbrix
