#pragma once

#include <QString>
#include <QStringList>

namespace olbrix {

// A destination's output list after the user flips one device's switch: switched on, the UID
// goes to the end unless present; switched off, every copy goes and the rest keep their order.
// So the first output chosen stays first.
QStringList toggledOutputs(QStringList current, const QString& uid, bool on);

} // namespace olbrix
