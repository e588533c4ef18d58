// A recording that its test kills: records the test tone through the capture recorder for the
// given number of frames (in virtual time, so how fast the machine is does not matter), says
// "recorded <frames>" on standard output once every frame is in the file, and waits to be killed.
// With "finish", it then stops the take and waits to be killed at the final rename of an AAC
// take's trimmed copy instead, saying "renaming" there.
//   recording_child <folder> <base name> <wav|caf|m4a> <frames> [finish]
#include "audio/AudioRingBuffer.h"
#include "audio/CaptureRecorder.h"
#include "audio/ToneGenerator.h"
#include "platform/dispatch/VirtualTimeline.h"
#include "platform/engine/AudioFileFaults.h"

#include <QCoreApplication>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5 && !(argc == 6 && std::strcmp(argv[5], "finish") == 0))
        return 2;
    const bool finish = argc == 6;
    const auto format = olbrix::CaptureRecorder::FileFormat::fromRawValue(QString::fromLocal8Bit(argv[3]));
    const std::int64_t frames = std::atoll(argv[4]);
    if (!format || frames <= 0)
        return 2;

    constexpr double kRate = 48000.0;
    constexpr std::int64_t kBlock = 480;
    auto timeline = std::make_shared<dispatch::VirtualTimeline>();
    dispatch::installVirtualTimeline(timeline);
    auto ring = std::make_shared<olbrix::AudioRingBuffer>(32768, 2);
    olbrix::CaptureRecorder recorder(ring, kRate, 2);
    recorder.start(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])), QString::fromLocal8Bit(argv[2]), *format);

    olbrix::ToneGenerator tone(1000.0, 0.4f, kRate);
    std::vector<float> block(kBlock * 2);
    for (std::int64_t done = 0; done < frames; done += kBlock) {
        const std::int64_t n = std::min(kBlock, frames - done);
        tone.render(n, 2, block.data());
        ring->write(block.data(), n);
        timeline->advanceBy(std::chrono::microseconds(n * 1000000 / 48000));
    }
    while (recorder.elapsedSeconds() * kRate < double(frames)) {
        timeline->advanceBy(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("recorded %lld\n", static_cast<long long>(frames));
    std::fflush(stdout);
    if (finish) {
        engine::AudioFileFaults::setBeforeFinalRename([](const std::string&) {
            std::printf("renaming\n");
            std::fflush(stdout);
            for (;;)
                ::pause();
        });
        recorder.stop();
        std::printf("not renamed\n");
        std::fflush(stdout);
        return 1;
    }
    for (;;)
        ::pause();
}
