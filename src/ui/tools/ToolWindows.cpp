/*
 * Hides the concrete view classes behind QWidget pointers, so callers need none of their headers;
 * each call allocates a new view with no parent to delete it.
 */
#include "ui/tools/ToolWindows.h"

#include "ui/tools/CaptureView.h"
#include "ui/tools/PianoRollView.h"
#include "ui/tools/PluginBrowserView.h"
#include "ui/tools/ProbeView.h"

namespace olbrix {

QWidget* makeCaptureWindow(ViewModel& model)
{
    return new CaptureView(model);
}

QWidget* makeProbeWindow(ViewModel& model)
{
    return new ProbeView(model);
}

QWidget* makePianoRollWindow()
{
    return new PianoRollView;
}

QWidget* makePluginBrowserWindow()
{
    return new PluginBrowserView;
}

} // namespace olbrix
