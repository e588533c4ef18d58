/*
 * Builds a small audio world on an emulated server and takes it down again. The constructor
 * installs the server first, then adds the devices and the playing process, keeping their ids in
 * public members for tests. The destructor uninstalls the server and the virtual timeline.
 */
#include "support/EmulatedWorld.h"

#include "platform/dispatch/VirtualTimeline.h"
#include "platform/hal/Hal.h"

namespace olbrix::test {

EmulatedWorld::EmulatedWorld()
{
    hal::EmulatedServer::Options options;
    options.ownBundleID = "org.example.test-runner";
    m_server = hal::EmulatedServer::makeInstalled(options);

    hal::DeviceDescription speakersDescription;
    speakersDescription.uid = "test.speakers";
    speakersDescription.name = "Test Speakers";
    speakersDescription.outputStreams = { 2 };
    speakersDescription.latencyFrames = 100;
    speakersDescription.safetyOffsetFrames = 20;
    speakers = m_server->addDevice(speakersDescription);

    hal::DeviceDescription usbDescription;
    usbDescription.uid = "test.usb";
    usbDescription.name = "Test USB Interface";
    usbDescription.transport = hal::kTransportUSB;
    usbDescription.bufferFrames = 256;
    usbDescription.inputStreams = { 2 };
    usbDescription.outputStreams = { 2 };
    usbDescription.inputSignal = hal::SineSignal { 1000.0, 0.5 };
    usb = m_server->addDevice(usbDescription);

    hal::DeviceDescription micDescription;
    micDescription.uid = "test.microphone";
    micDescription.name = "Test Microphone";
    micDescription.nominalSampleRate = 44100;
    micDescription.inputStreams = { 1 };
    micDescription.inputSignal = hal::SineSignal { 300.0, 0.5 };
    microphone = m_server->addDevice(micDescription);

    // Both the USB interface and the microphone have input streams, so the default is named
    // outright.
    m_server->setDefaultInputDevice(microphone);

    // playerPID is already set here by its member initializer, which needs pids declared before
    // it. An amplitude of 0.25 is 20 * log10(0.25), about -12 dBFS.
    player = m_server->spawnProcess(
        { playerPID, "org.example.player", "Player", hal::SineSignal { 440.0, 0.25 }, 0, true, false });
}

EmulatedWorld::~EmulatedWorld()
{
    // A server that has since replaced this one stays installed.
    if (hal::installedServer() == m_server)
        hal::installServer(nullptr);
    if (dispatch::virtualTimeline())
        dispatch::installVirtualTimeline(nullptr);
}

} // namespace olbrix::test
