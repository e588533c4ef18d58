#pragma once

#include "platform/hal/EmulatedServer.h"
#include "platform/hal/FakePids.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace olbrix::test {

// A virtual-time emulated server with the world the mix tests listen to, installed (with its
// timeline as the dispatch clock) for as long as this object lives: speakers (the default output,
// 48 kHz, 6 ms presentation latency), a USB interface 100 ppm fast and a pair of headphones (both outputs, 48
// kHz), a stereo line input, and two applications on the speakers: A plays 1 kHz and B 440 Hz, both at -12
// dBFS. Main thread.
class MixWorld {
public:
    static constexpr double kToneLevel = 0.25; // -12 dBFS peak
    static constexpr double kFrequencyA = 1000.0;
    static constexpr double kFrequencyB = 440.0;
    static constexpr double kSampleRate = 48000.0;

    // `firstPid`: where the applications' pids start (A has it unless it is this process's own).
    explicit MixWorld(std::int32_t firstPid = 5101);
    ~MixWorld();
    MixWorld(const MixWorld&) = delete;
    MixWorld& operator=(const MixWorld&) = delete;

    hal::EmulatedServer& server() { return *m_server; }
    void advance(double seconds) { m_server->advance(seconds); }

    // The last `seconds` a listener heard on `device`, one channel (left).
    std::vector<float> heard(hal::ObjectID device, double seconds, std::size_t channel = 0) const;
    // Amplitude of `frequency` in what `device` played over the last `seconds` (full-scale sine: 1).
    double toneAt(hal::ObjectID device, double frequency, double seconds = 0.5) const;

    // What the server holds now.
    std::size_t tapCount() const;
    std::size_t aggregateCount() const;

    hal::ObjectID speakers = 0;
    hal::ObjectID usb = 0;
    hal::ObjectID headphones = 0;
    hal::ObjectID lineIn = 0;
    hal::ObjectID appA = 0;
    hal::ObjectID appB = 0;
    std::int32_t pidA = 0;
    std::int32_t pidB = 0;
    // Pids for the applications a test adds, never this process's own.
    hal::FakePids pids;

    static inline const std::string speakersUID = "mix.speakers";
    static inline const std::string usbUID = "mix.usb";
    static inline const std::string headphonesUID = "mix.headphones";
    static inline const std::string lineInUID = "mix.line-in";

private:
    std::shared_ptr<hal::EmulatedServer> m_server;
};

} // namespace olbrix::test
