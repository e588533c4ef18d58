#pragma once

#include "audio/ChainPresetStore.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace olbrix {

// The stored presets of Main's chain, and saving and recalling one; a recall runs as loads do
// (`MixInsertsModel::isBusy`). Main thread only.
class MixPresetsModel : public QObject {
    Q_OBJECT

public:
    virtual const QStringList& presetNames() const = 0;
    virtual const std::vector<ChainPresetStore::Unreadable>& unreadablePresets() const = 0;

    virtual void savePreset(const QString& name) = 0;
    virtual void loadPreset(const QString& name) = 0;

signals:
    void presetNamesChanged();
    void unreadablePresetsChanged();

protected:
    using QObject::QObject;
};

} // namespace olbrix
