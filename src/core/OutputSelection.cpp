/*
 * Works on its own copy of the list, so the caller must store the result.
 */
#include "core/OutputSelection.h"

namespace olbrix {

QStringList toggledOutputs(QStringList current, const QString& uid, bool on)
{
    if (on) {
        if (!current.contains(uid))
            current.append(uid);
    } else {
        current.removeAll(uid);
    }
    return current;
}

} // namespace olbrix
