#pragma once

#include "core/EffectCatalogue.h"

#include <QObject>
#include <vector>

namespace olbrix {

// The installed-effects catalogue the plug-in picker shows: empty until a scan finished. The
// sheet owns one per presentation; a scan that ends after its owner is gone is dropped by the
// implementation. Main thread.
class PickerCatalog : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const SharedEffects& catalogue() const = 0;
    const std::vector<AudioUnitDescriptor>& all() const { return catalogue()->all(); }
    virtual bool isLoading() const = 0;
    // Starts a scan unless one ran or runs.
    virtual void load() = 0;

signals:
    // `all` or `isLoading` changed.
    void changed();
};

} // namespace olbrix
