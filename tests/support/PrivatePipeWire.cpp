#include "support/PrivatePipeWire.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace olbrix::test {

namespace {

PrivatePipeWire* g_shared = nullptr;

// fork + exec with everything the child needs prepared before the fork (the parent has threads).
// The child's own folders (`folders`: HOME, XDG_CONFIG_HOME, XDG_STATE_HOME, ...) replace whatever
// folders this process's tests have at the moment: a daemon started again during a test must not
// keep its session manager's state in that test's folder, which goes when the test ends.
pid_t spawn(const QString& program, const QString& logPath, const std::vector<QByteArray>& folders)
{
    const QByteArray path = program.toLocal8Bit();
    const QByteArray log = logPath.toLocal8Bit();
    char* argv[] = { const_cast<char*>(path.constData()), nullptr };
    std::vector<QByteArray> variables;
    for (char** variable = environ; *variable; ++variable) {
        const QByteArray entry(*variable);
        const bool replaced = std::any_of(folders.begin(), folders.end(),
            [&](const QByteArray& folder) { return entry.startsWith(folder.left(folder.indexOf('=') + 1)); });
        if (!replaced)
            variables.push_back(entry);
    }
    variables.insert(variables.end(), folders.begin(), folders.end());
    std::vector<char*> envp;
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // Child: die with the test, whatever ends it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(127);
    const int fd = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
    }
    ::execvpe(argv[0], argv, envp.data());
    ::_exit(127);
}

// SIGTERM, a short grace, then SIGKILL; always reaps.
void terminate(pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        QThread::msleep(10);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

bool copyWithEdit(const QString& from, const QString& to, const QString& before, const QString& after)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(in.readAll());
    if (!before.isEmpty()) {
        if (!text.contains(before))
            return false;
        text.replace(before, after);
    }
    QFile out(to);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text.toUtf8()) >= 0;
}

template <typename Predicate> bool waitUntil(Predicate ready, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (ready())
            return true;
        QThread::msleep(20);
    }
    return ready();
}

} // namespace

PrivatePipeWire::PrivatePipeWire()
{
    QString pattern = QDir::temp().filePath(QStringLiteral("olbrix-pipewire-XXXXXX"));
    QByteArray bytes = pattern.toLocal8Bit();
    if (::mkdtemp(bytes.data()))
        m_root = QString::fromLocal8Bit(bytes);
    m_runtime = m_root + QStringLiteral("/runtime");
    m_config = m_root + QStringLiteral("/config");
    QDir().mkpath(m_runtime);
    ::chmod(m_runtime.toLocal8Bit().constData(), 0700);
    QDir().mkpath(m_config + QStringLiteral("/wireplumber/main.lua.d"));
    // Everything that connects from this process, and every tool it starts, meets this daemon only.
    ::setenv("XDG_RUNTIME_DIR", m_runtime.toLocal8Bit().constData(), 1);
    ::unsetenv("PIPEWIRE_REMOTE");
    ::unsetenv("PIPEWIRE_RUNTIME_DIR");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    g_shared = this;
}

PrivatePipeWire::~PrivatePipeWire()
{
    stop();
    if (g_shared == this)
        g_shared = nullptr;
    if (!m_root.isEmpty())
        QDir(m_root).removeRecursively();
}

PrivatePipeWire& PrivatePipeWire::shared()
{
    if (!g_shared)
        std::abort();
    return *g_shared;
}

PrivatePipeWire* PrivatePipeWire::sharedIfAny()
{
    return g_shared;
}

bool PrivatePipeWire::writeSessionManagerConfig()
{
    // The stock configuration with what needs a session bus (D-Bus, bluetooth, device reservation,
    // the flatpak portal) turned off. The 50-*.lua files must be replaced under the same name.
    // Idle nodes are not suspended: WirePlumber 0.4.13 suspends a node 5 s after it went idle even
    // when it is gone by then, and crashes (wp_node_send_command from suspend-node.lua), which the
    // tests' short-lived streams and sinks met now and then.
    const QString stock = QStringLiteral("/usr/share/wireplumber");
    const QString mine = m_config + QStringLiteral("/wireplumber");
    QFile in(stock + QStringLiteral("/wireplumber.conf"));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QStringList lines;
    for (const QString& line : QString::fromUtf8(in.readAll()).split(u'\n')) {
        if (line.contains(QStringLiteral("name = bluetooth.lua")))
            continue;
        if (line.trimmed().startsWith(QStringLiteral("#support.dbus"))
            || line.trimmed().startsWith(QStringLiteral("support.dbus"))) {
            lines << QStringLiteral("  support.dbus = false");
            continue;
        }
        lines << line;
    }
    QFile out(mine + QStringLiteral("/wireplumber.conf"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(lines.join(u'\n').toUtf8()) < 0)
        return false;
    return copyWithEdit(stock + QStringLiteral("/main.lua.d/50-alsa-config.lua"),
               mine + QStringLiteral("/main.lua.d/50-alsa-config.lua"),
               QStringLiteral("[\"alsa.reserve\"] = true"), QStringLiteral("[\"alsa.reserve\"] = false"))
        && copyWithEdit(stock + QStringLiteral("/main.lua.d/50-default-access-config.lua"),
            mine + QStringLiteral("/main.lua.d/50-default-access-config.lua"),
            QStringLiteral("[\"enable-flatpak-portal\"] = true"),
            QStringLiteral("[\"enable-flatpak-portal\"] = false"))
        && copyWithEdit(stock + QStringLiteral("/main.lua.d/90-enable-all.lua"),
            mine + QStringLiteral("/main.lua.d/90-enable-all.lua"),
            QStringLiteral("load_script(\"suspend-node.lua\")"), QStringLiteral("-- no suspend-node.lua"));
}

bool PrivatePipeWire::writeDaemonConfig()
{
    // Test machines are loaded (CI: two cores shared with the build): a long graph cycle gives every
    // program in the graph time to be scheduled before its buffer is due.
    const QString folder = m_config + QStringLiteral("/pipewire/pipewire.conf.d");
    QFile out(folder + QStringLiteral("/50-olbrix-tests.conf"));
    return QDir().mkpath(folder) && out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && out.write("context.properties = {\n"
                     "    default.clock.quantum = 4096\n"
                     "    default.clock.min-quantum = 4096\n"
                     "    default.clock.max-quantum = 8192\n"
                     "}\n")
        > 0;
}

bool PrivatePipeWire::start()
{
    m_error.clear();
    if (m_root.isEmpty()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // What is left of an earlier run (a session manager that outlived a killed daemon) goes first.
    stop();
    if (!writeDaemonConfig() || !writeSessionManagerConfig()) {
        m_error = QStringLiteral("cannot write the session manager's configuration");
        return false;
    }
    // Every start finds the session manager's state as the first one did: none.
    const QString home = m_root + QStringLiteral("/home");
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    const std::vector<QByteArray> folders { "HOME=" + home.toLocal8Bit(),
        "XDG_CONFIG_HOME=" + m_config.toLocal8Bit(),
        "XDG_STATE_HOME=" + (home + "/.local/state").toLocal8Bit(),
        "XDG_DATA_HOME=" + (home + "/.local/share").toLocal8Bit(),
        "XDG_CACHE_HOME=" + (home + "/.cache").toLocal8Bit() };
    m_daemon = spawn(QStringLiteral("pipewire"), m_root + QStringLiteral("/pipewire.log"), folders);
    const bool daemonUp = waitUntil(
        [&] {
            return run(QStringLiteral("pw-cli"), { QStringLiteral("info"), QStringLiteral("0") }, 2000)
                .has_value();
        },
        5000);
    if (!daemonUp) {
        m_error = QStringLiteral("pipewire did not answer (see %1/pipewire.log)").arg(m_root);
        stop();
        return false;
    }
    m_sessionManager
        = spawn(QStringLiteral("wireplumber"), m_root + QStringLiteral("/wireplumber.log"), folders);
    const bool managerUp = waitUntil(
        [&] {
            const auto listed
                = run(QStringLiteral("pw-cli"), { QStringLiteral("ls"), QStringLiteral("Metadata") }, 2000);
            return listed && listed->contains("metadata.name = \"default\"");
        },
        10000);
    if (!managerUp) {
        m_error = QStringLiteral("wireplumber did not come up (see %1/wireplumber.log)").arg(m_root);
        stop();
        return false;
    }
    return true;
}

void PrivatePipeWire::stop()
{
    terminate(m_sessionManager);
    terminate(m_daemon);
}

bool PrivatePipeWire::isSessionManagerRunning()
{
    if (m_sessionManager <= 0)
        return false;
    int status = 0;
    if (::waitpid(m_sessionManager, &status, WNOHANG) != m_sessionManager)
        return true;
    m_sessionManager = -1;
    m_error = WIFSIGNALED(status) ? QStringLiteral("wireplumber ended by signal %1").arg(WTERMSIG(status))
                                  : QStringLiteral("wireplumber exited with %1").arg(WEXITSTATUS(status));
    return false;
}

void PrivatePipeWire::killDaemon()
{
    if (m_daemon <= 0)
        return;
    ::kill(m_daemon, SIGKILL);
    ::waitpid(m_daemon, nullptr, 0);
    m_daemon = -1;
}

std::optional<QByteArray> PrivatePipeWire::run(
    const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

std::unique_ptr<QProcess> PrivatePipeWire::launch(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->start(program, arguments);
    process->waitForStarted(5000);
    return process;
}

bool PrivatePipeWire::waitForPorts(const QString& listFlag, const QString& prefix)
{
    return waitUntil(
        [&] {
            const auto ports = run(QStringLiteral("pw-link"), { listFlag }, 2000);
            return ports && ports->contains(prefix.toUtf8());
        },
        5000);
}

bool PrivatePipeWire::createSink(
    const QString& name, const QString& description, const QString& positions, const QString& extraProperties)
{
    // Never suspended: WirePlumber 0.4.13 suspends a node that stayed idle for 5 s even when it is
    // gone by then, and dies of it (a test that removes its sinks would leave the tests after it
    // without a session manager).
    const QString props
        = QStringLiteral("{ factory.name=support.null-audio-sink node.name=%1 node.description=\"%2\" "
                         "media.class=Audio/Sink object.linger=true audio.position=[%3] "
                         "session.suspend-timeout-seconds=0 %4 }")
              .arg(name, description, positions, extraProperties);
    return run(QStringLiteral("pw-cli"), { QStringLiteral("create-node"), QStringLiteral("adapter"), props })
        && waitForPorts(QStringLiteral("-i"), name + QStringLiteral(":playback_"));
}

bool PrivatePipeWire::createSource(const QString& name, const QString& description, const QString& positions)
{
    const QString props
        = QStringLiteral("{ factory.name=support.null-audio-sink node.name=%1 node.description=\"%2\" "
                         "media.class=Audio/Source/Virtual object.linger=true audio.position=[%3] }")
              .arg(name, description, positions);
    return run(QStringLiteral("pw-cli"), { QStringLiteral("create-node"), QStringLiteral("adapter"), props })
        && waitForPorts(QStringLiteral("-o"), name + QStringLiteral(":capture_"));
}

std::optional<int> PrivatePipeWire::nodeID(const QString& name)
{
    const auto dump = run(QStringLiteral("pw-dump"), {});
    if (!dump)
        return std::nullopt;
    for (const QJsonValue& value : QJsonDocument::fromJson(*dump).array()) {
        const QJsonObject object = value.toObject();
        if (object.value(QStringLiteral("type")).toString() != QStringLiteral("PipeWire:Interface:Node"))
            continue;
        const QJsonObject props
            = object.value(QStringLiteral("info")).toObject().value(QStringLiteral("props")).toObject();
        if (props.value(QStringLiteral("node.name")).toString() == name)
            return object.value(QStringLiteral("id")).toInt();
    }
    return std::nullopt;
}

bool PrivatePipeWire::forceQuantum(std::uint32_t frames)
{
    // Undone by deleting the key, so the settings are as the daemon started.
    if (frames == 0)
        return run(QStringLiteral("pw-metadata"),
            { QStringLiteral("-n"), QStringLiteral("settings"), QStringLiteral("-d"), QStringLiteral("0"),
                QStringLiteral("clock.force-quantum") })
            .has_value();
    return run(QStringLiteral("pw-metadata"),
        { QStringLiteral("-n"), QStringLiteral("settings"), QStringLiteral("0"),
            QStringLiteral("clock.force-quantum"), QString::number(frames) })
        .has_value();
}

bool PrivatePipeWire::destroyNode(const QString& name)
{
    const auto id = nodeID(name);
    return id && run(QStringLiteral("pw-cli"), { QStringLiteral("destroy"), QString::number(*id) });
}

} // namespace olbrix::test
