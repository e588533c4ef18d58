#pragma once

class QWidget;

namespace olbrix {

class ViewModel;

// The tool windows' factories, one per window id. Each builds a fresh, parentless view; `model`
// must outlive it. Main thread only.

// "capture": a view of the model's capture controller, asked for when the window is first shown.
QWidget* makeCaptureWindow(ViewModel& model);
// "probe": a bench view that asks the model for its own bench controller when first shown, and
// stops it when closed.
QWidget* makeProbeWindow(ViewModel& model);
// "pianoroll": the MIDI journal; uses no model.
QWidget* makePianoRollWindow();
// "plugins": its own catalogue model; uses no model.
QWidget* makePluginBrowserWindow();

} // namespace olbrix
