#pragma once

#include "app/permissions/CapturePermission.h"
#include "app/probe/ProbeController.h"
#include "platform/dispatch/MainPump.h"
#include "support/HeldTimers.h"
#include "support/MixWorld.h"
#include "support/RecordingPresenter.h"

#include <QSettings>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace olbrix::test {

// A bench controller over the mix test world (application A plays 1 kHz and B 440 Hz at -12 dBFS
// on the speakers, the default output), with a fresh capture-permission record. Main thread.
class ProbeFixture : public ::testing::Test {
protected:
    ProbeFixture()
    {
        QSettings().remove(CapturePermission::kSettingsKey);
        permission = std::make_unique<CapturePermission>();
        probe = std::make_unique<ProbeController>(*permission);
    }
    ~ProbeFixture() override
    {
        probe.reset();
        permission.reset();
    }

    // Runs the world for `seconds` in steps of `step`, running the main queue after each step (the
    // delayed halves of a flip land there) and ticking the meter every 50 ms and the statistics
    // every second, as their timers would.
    void run(double seconds, double step = 0.005)
    {
        const long steps = std::lround(seconds / step);
        const auto stepMicros = std::lround(step * 1e6);
        for (long i = 0; i < steps; ++i) {
            world.advance(step);
            dispatch::drainMain();
            micros += stepMicros;
            for (; nextMeter <= micros; nextMeter += 50'000)
                if (probe)
                    probe->refreshMeter(), onMeterTick();
            for (; nextStats <= micros; nextStats += 1'000'000)
                if (probe)
                    probe->refreshStats();
        }
    }

    virtual void onMeterTick() { }

    // Only the bench is heard on the speakers: A plays to the headphones, B is quiet.
    void separateA()
    {
        world.server().setProcessOutputDevice(world.appA, world.headphones);
        world.server().setProcessRunningOutput(world.appB, false);
    }

    HeldTimers heldTimers { &ProbeController::staticMetaObject };
    MixWorld world;
    RecordingPresenter presenter;
    std::unique_ptr<CapturePermission> permission;
    std::unique_ptr<ProbeController> probe;
    long micros = 0;
    long nextMeter = 50'000;
    long nextStats = 1'000'000;
};

} // namespace olbrix::test
