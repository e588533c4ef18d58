#pragma once

#include <QString>
#include <QUuid>

namespace olbrix {

// One loaded effect of an insert chain. `id` also keys the slot's editor window and its
// loaded unit in the mix controller.
struct InsertSlot {
    QUuid id;
    // In the form of `AudioUnitDescriptor::id`.
    QString componentID;
    QString name;
    QString manufacturer;
    bool isBypassed;

    friend bool operator==(const InsertSlot&, const InsertSlot&) = default;
};

size_t qHash(const InsertSlot& slot, size_t seed = 0) noexcept;

} // namespace olbrix
