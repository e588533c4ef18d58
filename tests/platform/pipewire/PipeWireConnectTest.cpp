#include "platform/hal/pipewire/PipeWireServer.h"

#include <QElapsedTimer>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The platform tests run with a runtime folder of their own, where no daemon listens.
std::filesystem::path runtimeDir()
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path();
}

TEST(PipeWireConnect, WithoutADaemonThereIsNoServerAndAReason)
{
    ASSERT_FALSE(runtimeDir().empty());
    ASSERT_FALSE(std::filesystem::exists(runtimeDir() / "pipewire-0"));
    std::string error;
    EXPECT_EQ(hal::PipeWireServer::connect({}, &error), nullptr);
    EXPECT_NE(error.find("no PipeWire daemon answers"), std::string::npos) << error;
}

TEST(PipeWireConnect, ADaemonThatNeverAnswersIsGivenUpAfterTheTimeOut)
{
    // A socket that takes the connection and never says a word.
    const auto path = runtimeDir() / "pipewire-0";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);

    hal::PipeWireServer::Options options;
    options.connectTimeout = std::chrono::milliseconds(300);
    std::string error;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(hal::PipeWireServer::connect(options, &error), nullptr);
    EXPECT_LT(clock.elapsed(), 10'000); // it gives up rather than hang
    EXPECT_NE(error.find("did not answer in time"), std::string::npos) << error;
    ::close(listener);
    std::filesystem::remove(path);
}

} // namespace
