#pragma once

#include "core/AudioUnitDescriptor.h"

#include <QAbstractListModel>
#include <vector>

namespace olbrix {

// The picker's rows: the effects a search and a maker leave, one row each, in the order given.
// A row's display text is the effect's name; `captionRole` is its maker, or why it cannot load;
// `badgeRole` its format; Qt::UserRole its id. One that cannot load is listed but not enabled.
// Main thread only.
class PluginPickerRows final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { captionRole = Qt::UserRole + 1, badgeRole };

    using QAbstractListModel::QAbstractListModel;

    void setShown(std::vector<AudioUnitDescriptor> shown);
    const std::vector<AudioUnitDescriptor>& shown() const { return m_shown; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // What a row says under the name.
    static QString captionOf(const AudioUnitDescriptor& descriptor);

private:
    std::vector<AudioUnitDescriptor> m_shown;
};

} // namespace olbrix
