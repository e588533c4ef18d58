#pragma once

#include "audio/MultiOutputDevice.h"
#include "audio/ProcessTapSession.h"
#include "audio/RoutingEngine.h"
#include "support/EmulatedWorld.h"
#include "support/SignalAnalysis.h"

#include <QString>
#include <cmath>
#include <memory>
#include <vector>

namespace olbrix::test {

inline constexpr double kRate = 48000.0;
inline constexpr double kMinus12dB = 0.251189; // peak of a sine at -12 dBFS

// The emulated world with the mix's audio side on top: a routing engine at 48 kHz stereo and the
// process taps that feed its sources. Main thread. (Named apart from tests/support's MixWorld: two
// classes of one name in one program broke the one-definition rule, and the linker gave this one's
// objects the other one's destructor.)
class RoutingWorld {
public:
    RoutingWorld() { world.server().setProcessSignal(world.player, hal::SineSignal { 1000.0, kMinus12dB }); }
    ~RoutingWorld()
    {
        taps.clear();
        routing.reset();
    }

    static QString appSource(hal::ObjectID process) { return QStringLiteral("app.%1").arg(process); }

    // Opens a muted tap of the process into its source's splitter.
    ProcessTapSession& tapProcess(hal::ObjectID process)
    {
        auto splitter = routing->addSource(appSource(process));
        taps.push_back(std::make_unique<ProcessTapSession>(
            ProcessTapSession::TapTarget::process(process), splitter, ProcessTapSession::MuteMode::engaged));
        taps.back()->activate();
        return *taps.back();
    }

    RoutingEngine::Destination& destinationTo(const QString& id, const QStringList& outputs)
    {
        auto& destination = routing->addDestination(id);
        routing->setOutputs(outputs, id);
        return destination;
    }

    void start(const QString& id) { routing->startDestination(id, MultiOutputDevice::defaultOutputUID()); }

    std::vector<float> heardLeft(hal::ObjectID device, double seconds)
    {
        return channel(
            world.server().monitorSeconds(device, seconds), world.server().monitorChannels(device), 0);
    }

    static double dB(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-9)); }
    double levelAt(hal::ObjectID device, double frequency, double seconds = 0.25)
    {
        return dB(toneAmplitude(heardLeft(device, seconds), kRate, frequency));
    }

    EmulatedWorld world;
    std::unique_ptr<RoutingEngine> routing = std::make_unique<RoutingEngine>(kRate, 2, 4096);
    std::vector<std::unique_ptr<ProcessTapSession>> taps;
    const QString speakersUID = QStringLiteral("test.speakers");
    const QString usbUID = QStringLiteral("test.usb");
};

} // namespace olbrix::test
