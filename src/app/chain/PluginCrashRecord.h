#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace olbrix {

// A plug-in as the crash record names it: its format and id there, and its name for the user.
struct RecordedPlugin {
    QString format;
    QString id;
    QString name;

    friend bool operator==(const RecordedPlugin&, const RecordedPlugin&) = default;
};

// What OLBRIX remembers of plug-ins that may have ended a run. A run lists, in a marker file, the
// plug-ins that may be running now (written before they are loaded or run, so that a plug-in that
// faults finds itself listed), and removes the marker when it ends cleanly. A marker found at the
// next start names the plug-ins that were running when that run ended without quitting: they
// become suspects, kept in a file of their own until the user loads each again by hand.
// Files: "running-plugins.json" and "suspect-plugins.json" in `folder`. Main thread.
class PluginCrashRecord {
public:
    // Where the record is kept: the user's data folder's "OLBRIX"; empty without a home.
    static QString defaultFolder();

    // `folder` empty: nothing is kept, nothing is suspected.
    explicit PluginCrashRecord(QString folder = defaultFolder());

    // At start, once: the plug-ins the last run listed as running when it ended without quitting
    // (none after a clean end). They join the suspects and the marker goes.
    std::vector<RecordedPlugin> takeEndedRun();

    bool isSuspect(const QString& format, const QString& id) const;
    // The user loaded the plug-in by hand: it is suspected no longer.
    void clearSuspect(const QString& format, const QString& id);
    const std::vector<RecordedPlugin>& suspects() const { return m_suspects; }

    // Lists `plugins` as running now (none removes the marker); written only when the list changed.
    void setRunning(const std::vector<RecordedPlugin>& plugins);
    // A clean end: the marker goes.
    void endCleanly() { setRunning({}); }

    // The last failure to read or write a file of the record, once: taken, it is forgotten.
    std::optional<QString> takeFailure();

private:
    QString path(const QString& fileName) const;
    void saveSuspects();
    void fail(const std::exception& error);

    QString m_folder;
    std::vector<RecordedPlugin> m_suspects;
    std::vector<RecordedPlugin> m_running;
    std::optional<QString> m_failure;
};

} // namespace olbrix
