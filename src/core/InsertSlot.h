#pragma once

#include "core/EffectFormat.h"

#include <QString>
#include <QUuid>

namespace olbrix {

// One loaded effect of an insert chain. `id` also keys the slot's editor window and its
// loaded unit in the mix controller.
struct InsertSlot {
    QUuid id;
    // The effect's identity: `AudioUnitDescriptor::id` within `componentFormat`.
    QString componentID;
    QString name;
    QString manufacturer;
    bool isBypassed;
    QString componentFormat = EffectFormat::builtin;

    friend bool operator==(const InsertSlot&, const InsertSlot&) = default;
};

size_t qHash(const InsertSlot& slot, size_t seed = 0) noexcept;

} // namespace olbrix
