#pragma once

#include "core/AudioUnitDescriptor.h"

#include <QAbstractListModel>
#include <vector>

namespace olbrix {

// The plug-in browser's rows: the effects its filters leave, one row per id, in the order given.
// A row's display text is the effect's name; `captionRole` its maker, or why it cannot load;
// `badgeRole` its format; `inProcessRole` whether it is hosted in the application's own process
// (its tooltip then says what that means); `sideChainRole` whether it has a side-chain input,
// which stays silent; `availableRole` whether it can load. Rows can be gone through from the
// keyboard but not selected: the browser only shows. Main thread only.
class PluginBrowserRows final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { captionRole = Qt::UserRole + 1, badgeRole, inProcessRole, sideChainRole, availableRole };

    using QAbstractListModel::QAbstractListModel;

    // The rows become `shown`, less any second entry of an id; nothing is signalled when they are
    // the same, so an unchanged list keeps where the user scrolled to.
    void setShown(std::vector<AudioUnitDescriptor> shown);
    const std::vector<AudioUnitDescriptor>& shown() const { return m_shown; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The tooltip of the "in-proc" badge.
    static QString inProcessNote();

private:
    std::vector<AudioUnitDescriptor> m_shown;
};

} // namespace olbrix
