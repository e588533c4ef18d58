#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace hal {

/// What an emulated process plays or an emulated input device delivers.
struct SineSignal {
    double frequency = 440.0;
    double level = 0.5; ///< peak, linear
};
struct NoiseSignal {
    double level = 0.25;
    std::uint32_t seed = 1;
};
struct SilenceSignal { };
struct SoundFileSignal {
    std::string path;
    double level = 1.0;
};
using SignalDescription = std::variant<SilenceSignal, SineSignal, NoiseSignal, SoundFileSignal>;

/// A signal as a function of world time, so that every listener of it (the device a process plays to,
/// a tap on that process) hears the same sound at the same instant. Immutable once made; any thread.
class Generator {
public:
    virtual ~Generator() = default;
    /// Adds `frames` stereo frames (interleaved) sampled at `start + i * step` seconds, times `gain`.
    virtual void addStereo(
        double start, double step, std::uint32_t frames, float gain, float* stereo) const = 0;
    virtual bool isSilent() const { return false; }
};

/// A generator for the signal; a sound file that cannot be read gives an error text and silence.
std::shared_ptr<const Generator> makeGenerator(const SignalDescription& desc, std::string* error = nullptr);

} // namespace hal
