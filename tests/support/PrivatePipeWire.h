#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace olbrix::test {

/// A headless PipeWire daemon with its session manager (WirePlumber, configured to run without D-Bus)
/// for one test executable. It gets a runtime folder of its own, set as XDG_RUNTIME_DIR in this
/// process's environment, so that whatever connects from here (our server, the pw-* tools) reaches it
/// and never a user's daemon. Both programs are stopped by pid when the object goes and die with this
/// process if it crashes. Main thread.
class PrivatePipeWire {
public:
    PrivatePipeWire();
    ~PrivatePipeWire();
    PrivatePipeWire(const PrivatePipeWire&) = delete;
    PrivatePipeWire& operator=(const PrivatePipeWire&) = delete;

    /// Starts both programs (again, after `stop`) and waits until the session manager is ready.
    bool start();
    /// Stops the session manager and the daemon (SIGTERM, then SIGKILL), waiting for both.
    void stop();
    /// Kills only the daemon, as a crash would.
    void killDaemon();
    bool isRunning() const { return m_daemon > 0; }
    pid_t daemonPid() const { return m_daemon; }
    /// Whether the session manager still runs; once it ended, `error` says how.
    bool isSessionManagerRunning();
    /// Why the last start failed.
    const QString& error() const { return m_error; }
    const QString& runtimeDir() const { return m_runtime; }

    /// A null sink (Audio/Sink) named `name`; waits until its playback ports exist. `extraProperties`
    /// are added to its node's (e.g. "priority.driver=3000": of the sinks one graph plays to, the one
    /// with the highest priority drives it).
    bool createSink(const QString& name, const QString& description, const QString& positions = "FL FR",
        const QString& extraProperties = QString());
    /// A virtual source (Audio/Source/Virtual) named `name`, fed through its input ports; waits until
    /// its capture ports exist.
    bool createSource(const QString& name, const QString& description, const QString& positions = "MONO");
    /// Destroys the node named `name`; false when there is none.
    bool destroyNode(const QString& name);
    /// The daemon's global id of the node named `name`.
    std::optional<int> nodeID(const QString& name);
    /// Forces the graph's cycle to `frames` (0: the daemon chooses again).
    bool forceQuantum(std::uint32_t frames);

    /// Runs a tool (pw-cli, pw-metadata, ...) to its end; its standard output, none when it fails.
    std::optional<QByteArray> run(
        const QString& program, const QStringList& arguments, int timeoutMs = 10000);
    /// Starts a tool that runs on (pw-play, pw-record); the caller waits for it or kills it.
    std::unique_ptr<QProcess> launch(const QString& program, const QStringList& arguments);

    /// The one of this test executable, made by `PipeWireEnvironment`.
    static PrivatePipeWire& shared();
    /// The same, or null outside the environment's lifetime.
    static PrivatePipeWire* sharedIfAny();

private:
    bool waitForPorts(const QString& listFlag, const QString& prefix);
    bool writeDaemonConfig();
    bool writeSessionManagerConfig();

    QString m_root;
    QString m_runtime;
    QString m_config;
    pid_t m_daemon = -1;
    pid_t m_sessionManager = -1;
    QString m_error;
};

} // namespace olbrix::test
