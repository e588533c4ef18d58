#pragma once

#include "audio/ChainPresetStore.h"
#include "platform/dispatch/Queue.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace olbrix {

// The stored chain presets as the last listing of the presets folder found them: their names, the
// files that are no preset this version reads, and which file holds which name. The folder is
// listed on a queue of its own and the listing applied on the main thread; a later listing
// supersedes an earlier one. The mix controller owns it. Main thread only (the listing itself
// runs on the presets queue).
class MixPresetList {
public:
    using Listing = ChainPresetStore::Listing;
    using Unreadable = ChainPresetStore::Unreadable;
    // Called on the main thread with the listing and the number of the request it answers.
    using Deliver = std::function<void(quint64 generation, Listing listing)>;

    const QStringList& names() const { return m_names; }
    const std::vector<Unreadable>& unreadable() const { return m_unreadable; }
    const ChainPresetStore& store() const { return m_store; }
    // The file the last listing found holding `name`, if any.
    std::optional<QString> fileFor(const QString& name) const { return m_listing.fileFor(name); }

    // Lists the folder again; `deliver` gets the listing on the main thread.
    void list(Deliver deliver);
    // Whether the listing of `generation` is the latest asked for.
    bool isLatest(quint64 generation) const { return generation == m_generation; }

    struct Applied {
        bool namesChanged = false;
        bool unreadableChanged = false;
        // Unreadable files not listed as such before.
        std::vector<Unreadable> freshlyUnreadable;
    };
    Applied apply(Listing listing);
    // Lists a name just saved at once, in the folder's order; false when it was listed already.
    bool insertName(const QString& name);

private:
    QStringList m_names;
    std::vector<Unreadable> m_unreadable;
    Listing m_listing;
    dispatch::Queue m_queue;
    quint64 m_generation = 0;
    ChainPresetStore m_store;
};

} // namespace olbrix
