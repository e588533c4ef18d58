#pragma once

#include <QIcon>
#include <QPixmap>

namespace olbrix {

// The tray's "waveform" icon, drawn from the shell's SVG at any size.
QIcon waveformIcon();

// OLBRIX's own icon: every window's, and the one installed for the desktop.
QIcon applicationIcon();

// Stands in for an application without an icon: a dashed rounded square in `color`.
QPixmap dashedApplicationSymbol(int size, const QColor& color);

// A filled circle, e.g. the "playing now" dot.
QPixmap dotSymbol(int size, const QColor& color);

} // namespace olbrix
