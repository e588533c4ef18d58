#pragma once

#include "app/capture/CaptureController.h"
#include "app/permissions/CapturePermission.h"
#include "support/HeldTimers.h"
#include "support/MixWorld.h"
#include "support/RecordingPresenter.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace olbrix::test {

// A capture controller over the mix test world (application A plays 1 kHz and B 440 Hz at
// -12 dBFS on the speakers), recording into a fresh folder chosen through a recording presenter.
// Main thread.
class CaptureFixture : public ::testing::Test {
protected:
    CaptureFixture()
    {
        QSettings().remove(CapturePermission::kSettingsKey);
        permission = std::make_unique<CapturePermission>();
        capture = std::make_unique<CaptureController>(*permission);
        presenter.folderAnswers.push_back(folder.path());
        capture->chooseDestination();
    }
    ~CaptureFixture() override
    {
        capture.reset();
        permission.reset();
    }

    // Runs the world for `seconds` in 0.1 s steps, ticking the meter as its timer would and the
    // statistics once a second.
    void run(double seconds)
    {
        const long steps = std::lround(seconds * 10);
        for (long i = 0; i < steps; ++i) {
            world.advance(0.1);
            capture->refreshMeter();
            if (++tenths % 10 == 0)
                capture->refreshStats();
        }
    }

    QStringList recordings() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }

    HeldTimers heldTimers { &CaptureController::staticMetaObject };
    MixWorld world;
    RecordingPresenter presenter;
    QTemporaryDir folder;
    std::unique_ptr<CapturePermission> permission;
    std::unique_ptr<CaptureController> capture;
    long tenths = 0;
};

} // namespace olbrix::test
