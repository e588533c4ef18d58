/*
 * Sets up an emulated audio world for mix tests: three outputs, a line input and two applications
 * playing tones to the speakers. Tests then measure it from outside, through what a device's
 * monitor recorded and through counts of the taps and aggregate devices that exist. The counts go
 * through the property calls of the hal layer, so they need the server that the constructor
 * installs. The destructor uninstalls that server and the virtual timeline.
 */
#include "support/MixWorld.h"

#include "platform/dispatch/VirtualTimeline.h"
#include "platform/hal/Hal.h"
#include "support/SignalAnalysis.h"

namespace olbrix::test {

namespace {
hal::DeviceDescription outputDescription(const std::string& uid, const std::string& name, double driftPPM)
{
    hal::DeviceDescription desc;
    desc.uid = uid;
    desc.name = name;
    desc.outputStreams = { 2 };
    desc.driftPPM = driftPPM;
    return desc;
}

// Asks for the size, then for the data, and trims the result to the size the second call reports.
// A failure of either call gives an empty list, which a caller cannot tell from a system with no
// such objects.
std::vector<hal::ObjectID> systemList(hal::PropertySelector selector)
{
    const hal::PropertyAddress address { selector, hal::kScopeGlobal, hal::kElementMain };
    std::uint32_t size = 0;
    if (hal::getPropertyDataSize(hal::kSystemObject, address, 0, nullptr, &size) != 0)
        return {};
    std::vector<hal::ObjectID> ids(size / sizeof(hal::ObjectID));
    if (hal::getPropertyData(hal::kSystemObject, address, 0, nullptr, &size, ids.data()) != 0)
        return {};
    ids.resize(size / sizeof(hal::ObjectID));
    return ids;
}
} // namespace

MixWorld::MixWorld(std::int32_t firstPid)
    : pids(firstPid)
{
    hal::EmulatedServer::Options options;
    options.ownBundleID = "org.example.mix-test-runner";
    m_server = hal::EmulatedServer::makeInstalled(options);

    auto speakersDescription = outputDescription(speakersUID, "Speakers", 0);
    speakersDescription.latencyFrames = 240;
    speakersDescription.safetyOffsetFrames = 48;
    speakers = m_server->addDevice(speakersDescription);
    // A drift of 100 parts per million amounts to 0.1 ms in each second, so this clock slowly
    // parts from that of the speakers, which has none.
    usb = m_server->addDevice(outputDescription(usbUID, "USB Interface", 100));
    headphones = m_server->addDevice(outputDescription(headphonesUID, "Headphones", 0));
    hal::DeviceDescription line;
    line.uid = lineInUID;
    line.name = "Line In";
    line.inputStreams = { 2 };
    line.inputSignal = hal::SineSignal { 300.0, kToneLevel };
    lineIn = m_server->addDevice(line);
    m_server->setDefaultOutputDevice(speakers);
    m_server->setDefaultSystemOutputDevice(speakers);
    m_server->setDefaultInputDevice(lineIn);

    pidA = pids.next();
    pidB = pids.next();
    // The applications share one level but take their frequencies from separate constants, which
    // is what lets toneAt pick one of them out of a mix.
    appA = m_server->spawnProcess({ pidA, "org.example.app-a", "App A",
        hal::SineSignal { kFrequencyA, kToneLevel }, speakers, true, false });
    appB = m_server->spawnProcess({ pidB, "org.example.app-b", "App B",
        hal::SineSignal { kFrequencyB, kToneLevel }, speakers, true, false });
}

MixWorld::~MixWorld()
{
    if (hal::installedServer() == m_server)
        hal::installServer(nullptr);
    if (dispatch::virtualTimeline())
        dispatch::installVirtualTimeline(nullptr);
}

std::vector<float> MixWorld::heard(hal::ObjectID device, double seconds, std::size_t channelIndex) const
{
    const auto samples = m_server->monitorSeconds(device, seconds);
    const auto channels = m_server->monitorChannels(device);
    // Leaves before the samples are split by a channel count of zero.
    if (channels == 0)
        return {};
    return channel(samples, channels, channelIndex);
}

double MixWorld::toneAt(hal::ObjectID device, double frequency, double seconds) const
{
    // The analysis assumes kSampleRate whatever the device, so the amplitude is meaningful only
    // for a device running at that rate.
    return toneAmplitude(heard(device, seconds), kSampleRate, frequency);
}

std::size_t MixWorld::tapCount() const
{
    return systemList(hal::kSelectorTaps).size();
}

std::size_t MixWorld::aggregateCount() const
{
    // Private aggregates are not listed: look at every object id the world can have handed out.
    constexpr hal::ObjectID kHighestID = 4096;
    const hal::PropertyAddress address { hal::kSelectorClass, hal::kScopeGlobal, hal::kElementMain };
    std::size_t count = 0;
    // Covers ids 2 to 4095; an aggregate with a higher id would be missed. An id whose class
    // cannot be read is passed over.
    for (hal::ObjectID id = 2; id < kHighestID; ++id) {
        std::uint32_t objectClass = 0;
        // Set anew on each pass, because the call receives it by pointer and may change it.
        std::uint32_t size = sizeof objectClass;
        if (hal::getPropertyData(id, address, 0, nullptr, &size, &objectClass) == 0
            && objectClass == hal::kClassAggregateDevice)
            ++count;
    }
    return count;
}

} // namespace olbrix::test
