#pragma once

#include <QString>

class QWidget;

namespace olbrix::test {

// Keeps a rendering of `widget` as <build>/artifacts/<name>.png for people to look at; never
// compared. Returns the file's path, empty when it could not be written.
QString saveArtifact(QWidget* widget, const QString& name);

} // namespace olbrix::test
