#pragma once

#include <QString>

// The plug-in browser's footer count. Pure.
namespace olbrix::PluginBrowserText {

// "Scanning…" while a scan runs, else "%lld of %lld plugins" (no singular form).
QString footer(bool isLoading, qsizetype shown, qsizetype total);

} // namespace olbrix::PluginBrowserText
