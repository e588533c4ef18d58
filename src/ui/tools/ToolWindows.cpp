#include "ui/tools/ToolWindows.h"

#include "ui/tools/CaptureView.h"
#include "ui/tools/PianoRollView.h"
#include "ui/tools/PluginBrowserView.h"
#include "ui/tools/ProbeView.h"
#include "ui/widgets/PaletteFollow.h"

namespace olbrix {

namespace {

// Hints in empty fields read on the window like any other text.
QWidget* readable(QWidget* window)
{
    PaletteFollow::readablePlaceholder(*window);
    return window;
}

} // namespace

QWidget* makeCaptureWindow(ViewModel& model)
{
    return readable(new CaptureView(model));
}

QWidget* makeProbeWindow(ViewModel& model)
{
    return readable(new ProbeView(model));
}

QWidget* makePianoRollWindow()
{
    return readable(new PianoRollView);
}

QWidget* makePluginBrowserWindow()
{
    return readable(new PluginBrowserView);
}

} // namespace olbrix
