#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;

// Small widgets the tool windows build alike. Main thread only.
namespace olbrix::ToolWidgets {

// A label that shows `text` as written (never as rich text), in `font`.
QLabel* plainLabel(const QString& text, const QFont& font);
// The same, in `colour`.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour);
// A thin sunken line between sections.
QFrame* divider();

} // namespace olbrix::ToolWidgets
