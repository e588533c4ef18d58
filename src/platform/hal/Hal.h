#pragma once

// The audio server's call surface: one C-style call per operation, each answering a status. Calls go
// to the installed `Server` (the emulated one in tests and, for now, in the application).

#include "platform/hal/AggregateDescription.h"
#include "platform/hal/AudioBufferList.h"
#include "platform/hal/FourCC.h"
#include "platform/hal/PropertyAddress.h"
#include "platform/hal/Server.h"
#include "platform/hal/Status.h"
#include "platform/hal/String.h"
#include "platform/hal/TapDescription.h"

namespace hal {

bool hasProperty(ObjectID object, const PropertyAddress& address);
OSStatus isPropertySettable(ObjectID object, const PropertyAddress& address, bool* settable);
/// The size the data of the property has now, in bytes.
OSStatus getPropertyDataSize(ObjectID object, const PropertyAddress& address, std::uint32_t qualifierSize,
    const void* qualifier, std::uint32_t* size);
/// `*size` gives the room at `data` and returns the bytes written; a short room gets fewer bytes (whole
/// elements for arrays) or kBadPropertySizeError for a value that cannot be cut. String properties
/// write a `String*` that the caller releases.
OSStatus getPropertyData(ObjectID object, const PropertyAddress& address, std::uint32_t qualifierSize,
    const void* qualifier, std::uint32_t* size, void* data);
OSStatus setPropertyData(ObjectID object, const PropertyAddress& address, std::uint32_t qualifierSize,
    const void* qualifier, std::uint32_t size, const void* data);

OSStatus addPropertyListenerBlock(
    ObjectID object, const PropertyAddress& address, dispatch::Queue queue, PropertyListenerBlock listener);
/// Must name the same object, address, queue and listener pointer that were added.
OSStatus removePropertyListenerBlock(
    ObjectID object, const PropertyAddress& address, dispatch::Queue queue, PropertyListenerBlock listener);

OSStatus createProcessTap(const TapDescription& description, ObjectID* tap);
OSStatus destroyProcessTap(ObjectID tap);
OSStatus createAggregateDevice(const Dictionary& description, ObjectID* device);
OSStatus destroyAggregateDevice(ObjectID device);

OSStatus createIOProcIDWithBlock(IOProcID* procID, ObjectID device, dispatch::Queue queue, IOBlock block);
OSStatus destroyIOProcID(ObjectID device, IOProcID procID);
OSStatus deviceStart(ObjectID device, IOProcID procID);
OSStatus deviceStop(ObjectID device, IOProcID procID);

} // namespace hal
