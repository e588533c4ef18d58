#pragma once

#include <QSize>
#include <QString>
#include <array>
#include <optional>

namespace olbrix {

// One of the application's windows, opened by id.
struct WindowDescription {
    const char* id;
    const char* title;
    QSize defaultSize;
    QSize minimumSize; // empty: no minimum
    // Closing hides it and the next opening shows it again, without building it anew: a window
    // whose first drawing is dear (the Plugins window lists every installed plug-in).
    bool keptWhenClosed = false;
};

// In declaration order; the first opens at launch.
inline const std::array<WindowDescription, 5> kWindowDescriptions = { {
    { "main", "OLBRIX", { 1280, 800 }, { 960, 620 } },
    { "probe", "V1 Erede", { 520, 420 }, {} },
    { "capture", "Capture", { 480, 380 }, {} },
    { "plugins", "Plugins", { 560, 520 }, {}, true },
    { "pianoroll", "Piano Roll", { 900, 560 }, {} },
} };

std::optional<WindowDescription> windowDescription(const QString& id);

} // namespace olbrix
