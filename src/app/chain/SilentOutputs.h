#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <map>

namespace olbrix {

// Destinations whose output plays nothing while the mix says it plays: the engine runs, yet no
// cycle was heard at its output over a few meter refreshes (a device that stopped asking for
// cycles, an output stream left unlinked or paused). Fed at each meter refresh. Main thread.
class SilentOutputs {
public:
    // Refreshes in a row without a heard cycle before an output counts as playing nothing: 2 s
    // of the 0.25 s meter.
    static constexpr int kQuietRefreshes = 8;
    static constexpr int kQuietSeconds = 2;

    enum class Change { none, fellSilent, playsAgain };

    // The output cycles heard so far in the destination's current run, read at a refresh.
    Change update(const QString& destinationID, std::uint64_t heardCycles);
    // The destination runs no more (stopped, removed); true when it was counted as silent.
    bool forget(const QString& destinationID);
    // A new engage: nothing is watched, nothing counted.
    void reset();

    bool isSilent(const QString& destinationID) const;
    // How many times an output fell silent since the engage.
    quint64 count() const { return m_count; }

private:
    struct Watch {
        std::uint64_t heard = 0;
        int quiet = 0;
        bool silent = false;
    };
    std::map<QString, Watch> m_watches;
    quint64 m_count = 0;
};

} // namespace olbrix
