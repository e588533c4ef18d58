/*
 * Runs an editor in a child process and talks to it in packets over a socket pair. `start` forks
 * the host program and queues the first control values; `receive` handles what the child sends,
 * and `idle` sends changes and watches for a child that hangs or dies. Until the window arrives
 * the child is only waited for; afterwards values, atoms and pings flow. Each way of ending goes
 * through `end`, which sets `m_ended`, and the sending and receiving methods then do nothing more.
 */
#include "platform/au/lv2/Lv2EditorProcess.h"

#include "platform/au/Error.h"
#include "platform/au/lv2/Lv2EditorWire.h"
#include "platform/au/lv2/Lv2Unit.h"
#include "platform/au/lv2/Lv2UridMap.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <lv2/ui/ui.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace au::lv2 {

namespace {

// Where the child finds its end of the socket pair.
constexpr int kChildSocket = 3;
// A program that has not shown its editor by then is taken as hung. The largest editors (LSP's
// multiband ones) took up to 30 s to start on a loaded machine; the user may close it sooner.
constexpr std::chrono::seconds kStartLimit { 60 };

// readlink adds no terminator, so the string is cut to the length it returns. "/usr/bin/olbrix"
// gives "/usr/bin"; a failed read gives the current directory.
std::string ownDirectory()
{
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0)
        return ".";
    path.resize(std::size_t(length));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A process whose socket closed is ending; one that lives on past this is ended.
constexpr std::chrono::milliseconds kClosedLimit { 500 };

// The child's exit status once it has ended; none while it runs.
std::optional<int> reaped(pid_t pid)
{
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid)
        return status;
    // An error, such as no such child left to wait for, counts as ended with status 0; otherwise
    // the caller would wait for an end that cannot come.
    if (done < 0)
        return 0;
    return std::nullopt;
}

} // namespace

std::string editorHostProgram()
{
    if (const char* given = std::getenv("OLBRIX_EDITOR_HOST"); given && *given)
        return given;
    return ownDirectory() + "/olbrix-editor-host";
}

// Returns in the parent only: the child's pid, or -1 with errno set when the fork failed. The
// child either becomes the program or exits.
pid_t spawnEditorHost(const std::string& program, const std::vector<std::string>& arguments, int socket)
{
    // Everything the child needs is made before the fork: after it, only calls safe there.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died between the fork and the prctl, in which case the death signal
    // would not come. A changed parent pid shows that.
    if (getppid() != parent)
        _exit(0);
    // A signal mask survives both fork and exec, so signals blocked in the calling thread would
    // stay blocked in the editor.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (socket != kChildSocket) {
        // The copy dup2 makes is not close-on-exec, so it stays open in the program.
        if (dup2(socket, kChildSocket) < 0)
            _exit(127);
    } else {
        // Already at the right number, where dup2 would change nothing, so the close-on-exec flag
        // is cleared by hand.
        fcntl(kChildSocket, F_SETFD, 0);
    }
    // OLBRIX's other descriptors (devices, the audio server's sockets) are none of its business.
    syscall(SYS_close_range, kChildSocket + 1, ~0U, CLOSE_RANGE_CLOEXEC);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. `exitReason` reads 127 as a program that could not be run.
    _exit(127);
}

EditorProcess::EditorProcess(std::shared_ptr<Unit> unit, Events events, oslog::Logger logger)
    : m_link(std::make_unique<EditorLink>(std::move(unit), logger))
    , m_events(std::move(events))
    , m_logger(std::move(logger))
    , m_packet(wire::kMaxPacket)
{
}

std::unique_ptr<EditorProcess> EditorProcess::start(std::shared_ptr<Unit> unit, const EditorFacts& facts,
    const std::string& program, Events events, oslog::Logger logger)
{
    const auto refuse = [](const std::string& reason) { throw Error(kErrorInstanceRefused, reason); };
    if (access(program.c_str(), X_OK) != 0)
        refuse("OLBRIX's editor host program is missing (" + program + ")");
    int pair[2];
    // SOCK_SEQPACKET keeps packet boundaries, so one recv yields one whole message. Close-on-exec
    // keeps both ends out of other programs OLBRIX may start.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        refuse(std::string("no socket for its editor (") + std::strerror(errno) + ")");
    const bool x11
        = std::find(facts.classes.begin(), facts.classes.end(), LV2_UI__X11UI) != facts.classes.end();
    // The order is fixed by position: socket, toolkit, binary, bundle, editor URI, plug-in URI,
    // sample rate, then a symbol and index for each port. Built before `unit` is moved away below.
    std::vector<std::string> arguments { std::to_string(kChildSocket), x11 ? wire::kX11 : wire::kGtk,
        facts.binaryPath, facts.bundlePath, facts.uri, unit->facts().uri,
        std::to_string(unit->sampleRate() > 0 ? unit->sampleRate() : 48000.0) };
    for (const auto& port : unit->facts().ports) {
        arguments.push_back(port.symbol);
        arguments.push_back(std::to_string(port.index));
    }
    std::unique_ptr<EditorProcess> process(
        new EditorProcess(std::move(unit), std::move(events), std::move(logger)));
    process->m_pid = spawnEditorHost(program, arguments, pair[1]);
    // Kept at once, since the close that follows may change errno.
    const int spawnError = errno;
    // The parent must not hold the child's end: while any copy is open, recv would not report the
    // connection closed when the child dies.
    close(pair[1]);
    process->m_socket = pair[0];
    if (process->m_pid < 0) {
        process->m_pid = -1;
        refuse(std::string("its editor's process did not start (") + std::strerror(spawnError) + ")");
    }
    fcntl(process->m_socket, F_SETFL, fcntl(process->m_socket, F_GETFL) | O_NONBLOCK);
    // Where the kernel has no pidfd_open this is -1, and the end is found by polling in `idle`.
    process->m_pidfd = int(syscall(SYS_pidfd_open, process->m_pid, 0));
    // It hears every control's value once made: these wait in the socket until it is.
    process->sendValues();
    // `idle` measures the start limit from this moment.
    process->m_lastPing = process->m_waitingSince = std::chrono::steady_clock::now();
    return process;
}

EditorProcess::~EditorProcess()
{
    stop();
    if (m_socket >= 0)
        close(m_socket);
    if (m_pidfd >= 0)
        close(m_pidfd);
}

// The socket stays open until the end: whoever watches it must not find its number reused.
void EditorProcess::stop()
{
    // The wait reaps the killed child so that no zombie stays. Clearing the pid makes a second
    // call do nothing and keeps a reused pid from being signalled. No event is sent; callers that
    // need one call `end` themselves.
    if (m_pid > 0) {
        // Its window and whatever it holds go with it; nothing of it is worth waiting for.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}

void EditorProcess::sendValues()
{
    m_link->sendChangedValues([&](std::uint32_t port, float value) {
        wire::Head head;
        head.kind = wire::Kind::value;
        head.port = port;
        head.value = value;
        wire::send(m_socket, head);
    });
}

// Drains the socket until it is empty. `m_ended` is tested each round because a handled packet can
// end the editor. A result of 0, or an error other than the three below, counts as a closed
// connection.
void EditorProcess::receive()
{
    while (!m_ended) {
        const ssize_t got = recv(m_socket, m_packet.data(), m_packet.size(), MSG_DONTWAIT);
        if (got > 0) {
            handle(m_packet.data(), std::size_t(got));
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        connectionClosed();
        return;
    }
}

// The socket closed: the process is ending, and is reported once it has ended.
void EditorProcess::connectionClosed()
{
    // Only the first time is kept: a closed socket stays readable, so this can be called
    // repeatedly, and a renewed time would put off the limit in `idle`.
    if (!m_closedAt)
        m_closedAt = std::chrono::steady_clock::now();
    processEnded();
}

void EditorProcess::processEnded()
{
    if (m_ended || m_pid <= 0)
        return;
    const auto status = reaped(m_pid);
    if (!status)
        return;
    // The child is reaped, so its pid may be reused; `stop` must not signal it any more.
    m_pid = -1;
    end(m_windowArrived ? End::died : End::failedToStart, exitReason(*status));
}

// A packet that does not parse is ignored. Writes go through the link, which checks them as it
// does those of an editor in OLBRIX's process.
void EditorProcess::handle(const unsigned char* packet, std::size_t size)
{
    const auto message = wire::parse(packet, size);
    if (!message)
        return;
    const wire::Head& head = message->head;
    wire::Head answer;
    switch (head.kind) {
    case wire::Kind::value:
        // Protocol 0 is LV2's plain float write.
        m_link->write(head.port, sizeof head.value, 0, &head.value);
        break;
    case wire::Kind::atom:
        m_link->write(head.port, head.bodySize, head.urid, message->body);
        break;
    case wire::Kind::pong:
        m_waiting = false;
        break;
    // The child's URIDs come from OLBRIX's own map, so atoms can cross in both directions without
    // their numbers being translated.
    case wire::Kind::map:
        answer.kind = wire::Kind::mapped;
        answer.urid = UridMap::shared().map(message->text());
        wire::send(m_socket, answer);
        break;
    case wire::Kind::unmap: {
        answer.kind = wire::Kind::unmapped;
        const char* uri = UridMap::shared().unmap(head.urid);
        wire::sendText(m_socket, answer, uri ? std::string_view(uri) : std::string_view());
        break;
    }
    case wire::Kind::window:
        // Only the first window counts. From here on the shorter watch for answers replaces the
        // start limit, and pings begin.
        if (!m_windowArrived && head.window != 0) {
            m_windowArrived = true;
            m_waiting = false;
            Window window;
            window.id = std::uintptr_t(head.window);
            window.size = { head.width, head.height };
            window.hints.minimum = { head.minWidth, head.minHeight };
            window.hints.maximum = { head.maxWidth, head.maxHeight };
            if (m_events.windowArrived)
                m_events.windowArrived(window);
        }
        break;
    case wire::Kind::resized:
        if (m_windowArrived && m_events.resizeRequested && head.width > 0 && head.height > 0)
            m_events.resizeRequested({ head.width, head.height });
        break;
    case wire::Kind::closeRequested:
        if (m_windowArrived && m_events.closeRequested)
            m_events.closeRequested();
        break;
    case wire::Kind::failed: {
        // The child is stopped before the event goes out, so its end is not reported a second time
        // as a death.
        const std::string reason(message->text());
        stop();
        end(End::failedToStart, reason.empty() ? std::string("its editor did not start") : reason);
        break;
    }
    default:
        break;
    }
}

void EditorProcess::idle(std::chrono::steady_clock::time_point now)
{
    if (m_ended)
        return;
    if (m_closedAt) {
        // Without a pidfd to say so, its end is looked for here.
        processEnded();
        // A child that closed its socket at 10.0 s and still runs is killed at the first idle
        // after 10.5 s.
        if (!m_ended && now - *m_closedAt > kClosedLimit) {
            stop();
            end(m_windowArrived ? End::died : End::failedToStart, "its process closed its connection");
        }
        return;
    }
    // Before the window arrives nothing more is sent; the values from `start` are already waiting
    // in the socket.
    if (m_windowArrived) {
        sendValues();
        m_link->sendMessages([&](std::uint32_t port, std::uint32_t size, const void* atom) {
            wire::Head head;
            head.kind = wire::Kind::atom;
            head.port = port;
            // The ring keeps only port, size and bytes, so each atom is sent on as an event
            // transfer.
            head.urid = m_link->eventTransfer();
            wire::send(m_socket, head, atom, size);
        });
    }
    const auto limit = m_windowArrived ? std::chrono::steady_clock::duration(kHangLimit)
                                       : std::chrono::steady_clock::duration(kStartLimit);
    // `m_waitingSince` is the start time until the window arrives, then the time of the unanswered
    // ping. While either wait lasts no further ping is sent, so a late answer cannot be taken for
    // a newer ping's.
    if (m_waiting || !m_windowArrived) {
        if (now - m_waitingSince > limit) {
            stop();
            end(m_windowArrived ? End::hung : End::failedToStart,
                m_windowArrived ? "it stopped answering" : "its editor took too long to start");
        }
        return;
    }
    if (now - m_lastPing >= kPingInterval) {
        wire::Head head;
        head.kind = wire::Kind::ping;
        wire::send(m_socket, head);
        m_lastPing = m_waitingSince = now;
        m_waiting = true;
    }
}

void EditorProcess::adopted(WindowSize size)
{
    if (m_ended)
        return;
    wire::Head head;
    head.kind = wire::Kind::adopted;
    head.width = size.width;
    head.height = size.height;
    wire::send(m_socket, head);
}

void EditorProcess::end(End kind, const std::string& reason)
{
    // Set before the callback, so whatever it calls here already finds the editor ended.
    m_ended = true;
    m_logger.info("the editor of " + m_link->unit().facts().name + " ended: " + reason);
    if (m_events.ended)
        m_events.ended(kind, reason);
}

std::string EditorProcess::exitReason(int status) const
{
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        // The name comes without its prefix: "SEGV" becomes "SIGSEGV". A signal without a name
        // gives its number, as in "SIG40".
        const char* name = sigabbrev_np(signal);
        const std::string named = "SIG" + std::string(name ? name : std::to_string(signal).c_str());
        // These two are normally sent to end a process rather than raised by a fault, so they are
        // not called a crash.
        if (signal == SIGKILL || signal == SIGTERM)
            return "its process was ended (" + named + ")";
        return "it crashed (" + named + ")";
    }
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 127)
            return "OLBRIX's editor host program could not be run";
        return "its process ended (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
    }
    return "its process ended";
}

} // namespace au::lv2
