#pragma once

#include <QString>
#include <sys/types.h>

namespace olbrix::test {

// A private X server (Xvfb) for one test executable: it picks a free display itself, is set as
// DISPLAY in this process's environment, is stopped by pid when the object goes and dies with this
// process. Made before the application object, so Qt's xcb platform connects to it.
class PrivateXServer {
public:
    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Starts Xvfb with one 1920 × 1080 screen and waits until it takes connections.
    bool start();
    void stop();
    // ":N" once started.
    const QString& display() const { return m_display; }
    const QString& error() const { return m_error; }

private:
    pid_t m_server = -1;
    QString m_display;
    QString m_error;
};

} // namespace olbrix::test
