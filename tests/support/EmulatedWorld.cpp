#include "support/EmulatedWorld.h"

#include "platform/dispatch/VirtualTimeline.h"
#include "platform/hal/Hal.h"

namespace olbrix::test {

EmulatedWorld::EmulatedWorld()
{
    hal::EmulatedServer::Options options;
    options.ownBundleID = "org.example.test-runner";
    m_server = hal::EmulatedServer::makeInstalled(options);

    hal::DeviceSpec speakersSpec;
    speakersSpec.uid = "test.speakers";
    speakersSpec.name = "Test Speakers";
    speakersSpec.outputStreams = { 2 };
    speakersSpec.latencyFrames = 100;
    speakersSpec.safetyOffsetFrames = 20;
    speakers = m_server->addDevice(speakersSpec);

    hal::DeviceSpec usbSpec;
    usbSpec.uid = "test.usb";
    usbSpec.name = "Test USB Interface";
    usbSpec.transport = hal::kTransportUSB;
    usbSpec.bufferFrames = 256;
    usbSpec.inputStreams = { 2 };
    usbSpec.outputStreams = { 2 };
    usbSpec.inputSignal = hal::SineSignal { 1000.0, 0.5 };
    usb = m_server->addDevice(usbSpec);

    hal::DeviceSpec micSpec;
    micSpec.uid = "test.microphone";
    micSpec.name = "Test Microphone";
    micSpec.nominalSampleRate = 44100;
    micSpec.inputStreams = { 1 };
    micSpec.inputSignal = hal::SineSignal { 300.0, 0.5 };
    microphone = m_server->addDevice(micSpec);

    m_server->setDefaultInputDevice(microphone);

    player = m_server->spawnProcess(
        { kPlayerPID, "org.example.player", "Player", hal::SineSignal { 440.0, 0.25 }, 0, true, false });
}

EmulatedWorld::~EmulatedWorld()
{
    if (hal::installedServer() == m_server)
        hal::installServer(nullptr);
    if (dispatch::virtualTimeline())
        dispatch::installVirtualTimeline(nullptr);
}

} // namespace olbrix::test
