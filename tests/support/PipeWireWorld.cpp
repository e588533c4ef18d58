/*
 * Connects to the PipeWire daemon and keeps that connection installed as the audio server until
 * the destructor takes it down. Lookups go through the hal's property call, not `m_server`, and
 * the wait repeats them while the main queue runs.
 */
#include "support/PipeWireWorld.h"

#include "platform/dispatch/MainPump.h"
#include "platform/hal/Hal.h"

namespace olbrix::test {

PipeWireWorld::PipeWireWorld()
{
    hal::PipeWireServer::Options options;
    options.ownBundleID = kOwnBundleID;
    options.ownName = kOwnName;
    // A loaded machine may answer slower than the application's half second.
    options.connectTimeout = std::chrono::milliseconds(3000);
    m_server = hal::PipeWireServer::connect(options, &m_error);
    if (m_server)
        hal::installServer(m_server);
}

PipeWireWorld::~PipeWireWorld()
{
    // A server that someone else installed meanwhile stays in place.
    if (hal::installedServer() == m_server)
        hal::installServer(nullptr);
    // Blocks already queued for listeners finish before the server goes.
    dispatch::drainMain();
    m_server.reset();
}

hal::ObjectID PipeWireWorld::device(const std::string& uid)
{
    hal::String* text = hal::String::create(uid);
    // The call's result is not checked: a lookup that writes nothing leaves 0, which means no
    // device.
    hal::ObjectID id = 0;
    std::uint32_t size = sizeof id;
    hal::getPropertyData(hal::kSystemObject, { hal::kSelectorTranslateUIDToDevice, hal::kScopeGlobal, 0 },
        sizeof text, &text, &size, &id);
    text->release();
    return id;
}

bool PipeWireWorld::waitForDevice(const std::string& uid, bool present, int timeoutMs)
{
    return dispatch::pumpMainUntil(
        [&] { return (device(uid) != 0) == present; }, std::chrono::milliseconds(timeoutMs));
}

} // namespace olbrix::test
