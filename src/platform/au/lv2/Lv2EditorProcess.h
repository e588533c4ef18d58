#pragma once

#include "platform/au/lv2/Lv2EditorChoice.h"
#include "platform/au/lv2/Lv2EditorLink.h"
#include "platform/au/lv2/Lv2X11.h"
#include "platform/oslog/Logger.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace au::lv2 {

class Unit;

// The editor host program's path: $OLBRIX_EDITOR_HOST when set, else "olbrix-editor-host" beside
// the running program.
std::string editorHostProgram();

// Starts `program` with `arguments`, giving it `socket` (its number is among the arguments as the
// caller put it), so that it is killed when this process ends, however it ends. The child's pid, or
// -1 with errno. Main thread.
pid_t spawnEditorHost(const std::string& program, const std::vector<std::string>& arguments, int socket);

// One plug-in's editor (Gtk 2 or X11), shown by the editor host program in a process of its own: its window
// arrives by id for the caller to adopt, and control values and atoms travel both ways over a
// socket the caller watches (`socket()`, then `receive()`), never touched by the render thread. The
// caller watches the process itself too (`processDescriptor()`, then `processEnded()`), so that its
// death is known the moment the kernel has ended it, without waiting or polling.
// The process is asked every half second whether it still answers; one that dies, or does not
// answer for `kHangLimit`, is ended and reported once (`ended`, after which nothing more is read or
// sent; the callbacks must not destroy the process). Ends the process when destroyed. Main thread.
class EditorProcess {
public:
    static constexpr std::chrono::milliseconds kPingInterval { 500 };
    static constexpr std::chrono::milliseconds kHangLimit { 2000 };

    struct Window {
        std::uintptr_t id = 0;
        WindowSize size;
        WindowSizeHints hints;
    };
    enum class End {
        // It never showed its editor; `reason` says why.
        failedToStart,
        // It died (crashed, killed, exited) after showing it.
        died,
        // It stopped answering.
        hung,
    };
    struct Events {
        std::function<void(const Window&)> windowArrived;
        std::function<void(End, const std::string& reason)> ended;
        // The editor asks for a new size, or to be closed.
        std::function<void(WindowSize)> resizeRequested;
        std::function<void()> closeRequested;
    };

    // Starts the program for the chosen editor. Throws `Error` with the reason when it cannot.
    static std::unique_ptr<EditorProcess> start(std::shared_ptr<Unit> unit, const EditorFacts& facts,
        const std::string& program, Events events, oslog::Logger logger);
    ~EditorProcess();
    EditorProcess(const EditorProcess&) = delete;
    EditorProcess& operator=(const EditorProcess&) = delete;

    int socket() const { return m_socket; }
    // A descriptor readable once the process has ended (a pidfd); -1 where the kernel has none.
    int processDescriptor() const { return m_pidfd; }
    pid_t pid() const { return m_pid; }
    bool isRunning() const { return m_pid > 0 && !m_ended; }
    // False once the process closed its socket: nothing more comes from it.
    bool isConnected() const { return !m_closedAt; }

    // Reads everything that arrived; call when the socket is readable.
    void receive();
    // Reports the process's end if it has ended; call when `processDescriptor()` is readable.
    void processEnded();
    // Sends what the editor has not heard and checks it still answers; call at the editor's idle.
    void idle(std::chrono::steady_clock::time_point now);
    // The window was adopted into a place of this size: the program may map it now.
    void adopted(WindowSize size);

private:
    EditorProcess(std::shared_ptr<Unit> unit, Events events, oslog::Logger logger);
    void handle(const unsigned char* packet, std::size_t size);
    void sendValues();
    void end(End kind, const std::string& reason);
    void stop();
    void connectionClosed();
    std::string exitReason(int status) const;

    std::unique_ptr<EditorLink> m_link;
    Events m_events;
    oslog::Logger m_logger;
    int m_socket = -1;
    pid_t m_pid = -1;
    int m_pidfd = -1;
    bool m_windowArrived = false;
    // The socket closed while the process had not ended yet: it is ending, or ends at the limit.
    std::optional<std::chrono::steady_clock::time_point> m_closedAt;
    bool m_ended = false;
    std::chrono::steady_clock::time_point m_lastPing {};
    std::chrono::steady_clock::time_point m_waitingSince {};
    bool m_waiting = false;
    std::vector<unsigned char> m_packet;
};

} // namespace au::lv2
