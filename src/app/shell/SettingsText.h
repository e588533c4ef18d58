#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace olbrix::SettingsText {

// Whether Qt's settings may read a settings file's text. Qt decodes a value written
// "@Variant(…)" with QDataStream, trusting every length and count in it: a list that claims four
// thousand million items makes it ask for room for them (128 GiB) at every start, which only a
// failing allocation saves; a value may also name any type Qt knows (an image, a font), and be
// decoded as that. So before
// the settings are read, each such value is walked here: only the kinds of value OLBRIX stores
// (texts, numbers, true or false, lists and maps of them) pass, each length and count within the
// bytes that follow. Stricter than Qt everywhere: a value is decoded with Qt's escapes and its
// quotes dropped, and every "@Variant(" in it is walked to the end of its line. Pure; any thread.

// The most a settings file may hold; OLBRIX writes a few hundred bytes.
inline constexpr qsizetype kMaximumBytes = qsizetype { 1024 } * 1024;
// How deep lists and maps may nest in one value.
inline constexpr int kMaximumDepth = 16;

// None when Qt may read it; otherwise why not, ending a sentence ("holds, at line 2, a stored
// value of a kind OLBRIX never writes").
std::optional<QString> fault(QByteArrayView text);

} // namespace olbrix::SettingsText
