#include "platform/hal/Generator.h"

#include <array>
#include <cmath>
#include <numbers>
#include <sndfile.h>

namespace hal {

namespace {

class Silence final : public Generator {
public:
    void addStereo(double, double, std::uint32_t, float, float*) const override { }
    bool isSilent() const override { return true; }
};

class Sine final : public Generator {
public:
    explicit Sine(SineSignal desc)
        : m_desc(desc)
    {
    }
    // The first frames' phases are worked from the time, each later one turned on from the one four
    // frames before: a few sines and cosines a block instead of one a frame (the world plays many
    // of them every cycle), four frames in flight at once rather than each waiting on the last, and
    // over a block the turns stray far below a float's resolution.
    void addStereo(double start, double step, std::uint32_t frames, float gain, float* stereo) const override
    {
        const double level = m_desc.level * gain;
        // Whole cycles are dropped first so that long times keep their precision.
        const double cycles = m_desc.frequency * start;
        const double phase = 2.0 * std::numbers::pi * (cycles - std::floor(cycles));
        const double turn = 2.0 * std::numbers::pi * m_desc.frequency * step;
        constexpr std::size_t kLanes = 4;
        const double turnSin = std::sin(turn * kLanes);
        const double turnCos = std::cos(turn * kLanes);
        std::array<double, kLanes> s {};
        std::array<double, kLanes> c {};
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            s[lane] = std::sin(phase + turn * double(lane));
            c[lane] = std::cos(phase + turn * double(lane));
        }
        std::size_t i = 0;
        for (; i + kLanes <= frames; i += kLanes) {
            for (std::size_t lane = 0; lane < kLanes; ++lane) {
                const auto value = float(level * s[lane]);
                stereo[2 * (i + lane)] += value;
                stereo[2 * (i + lane) + 1] += value;
                const double next = s[lane] * turnCos + c[lane] * turnSin;
                c[lane] = c[lane] * turnCos - s[lane] * turnSin;
                s[lane] = next;
            }
        }
        // The lanes already stand at the frames left.
        for (std::size_t lane = 0; i < frames; ++i, ++lane) {
            const auto value = float(level * s[lane]);
            stereo[2 * i] += value;
            stereo[2 * i + 1] += value;
        }
    }

private:
    SineSignal m_desc;
};

// White noise that is a pure function of the 48 kHz sample index, so two listeners agree.
class Noise final : public Generator {
public:
    explicit Noise(NoiseSignal desc)
        : m_desc(desc)
    {
    }
    void addStereo(double start, double step, std::uint32_t frames, float gain, float* stereo) const override
    {
        for (std::size_t i = 0; i < frames; ++i) {
            const auto index = std::uint64_t(std::llround((start + step * double(i)) * 48000.0));
            stereo[2 * i] += float(m_desc.level * gain * value(index, 0));
            stereo[2 * i + 1] += float(m_desc.level * gain * value(index, 1));
        }
    }

private:
    double value(std::uint64_t index, std::uint64_t channel) const
    {
        std::uint64_t x = index * 0x9E3779B97F4A7C15ull ^ (channel + 1) * 0xBF58476D1CE4E5B9ull ^ m_desc.seed;
        x ^= x >> 31;
        x *= 0x94D049BB133111EBull;
        x ^= x >> 29;
        return double(x >> 11) / double(1ull << 53) * 2.0 - 1.0;
    }
    NoiseSignal m_desc;
};

// A sound file held in memory as stereo and played in a loop, linearly interpolated.
class SoundFile final : public Generator {
public:
    SoundFile(std::vector<float> stereo, double rate, double level)
        : m_stereo(std::move(stereo))
        , m_rate(rate)
        , m_level(level)
    {
    }
    void addStereo(double start, double step, std::uint32_t frames, float gain, float* stereo) const override
    {
        const std::size_t length = m_stereo.size() / 2;
        for (std::uint32_t i = 0; i < frames; ++i) {
            const double position = (start + step * double(i)) * m_rate;
            const double whole = std::floor(position);
            const double frac = position - whole;
            const auto a = std::size_t(std::fmod(whole, double(length)));
            const std::size_t b = (a + 1) % length;
            for (int c = 0; c < 2; ++c) {
                const double v = m_stereo[2 * a + c] * (1.0 - frac) + m_stereo[2 * b + c] * frac;
                stereo[2 * i + c] += float(v * m_level * gain);
            }
        }
    }

private:
    std::vector<float> m_stereo;
    double m_rate;
    double m_level;
};

std::shared_ptr<const Generator> loadSoundFile(const SoundFileSignal& desc, std::string* error)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(desc.path.c_str(), SFM_READ, &info);
    if (!file) {
        if (error)
            *error = "cannot open sound file " + desc.path + ": " + sf_strerror(nullptr);
        return std::make_shared<Silence>();
    }
    std::vector<float> raw(std::size_t(info.frames) * std::size_t(info.channels));
    const sf_count_t read = sf_readf_float(file, raw.data(), info.frames);
    sf_close(file);
    if (read <= 0 || info.channels <= 0) {
        if (error)
            *error = "sound file " + desc.path + " holds no audio";
        return std::make_shared<Silence>();
    }
    std::vector<float> stereo(std::size_t(read) * 2);
    for (sf_count_t i = 0; i < read; ++i) {
        const float left = raw[std::size_t(i) * info.channels];
        const float right = info.channels > 1 ? raw[std::size_t(i) * info.channels + 1] : left;
        stereo[2 * i] = left;
        stereo[2 * i + 1] = right;
    }
    return std::make_shared<SoundFile>(std::move(stereo), double(info.samplerate), desc.level);
}

} // namespace

std::shared_ptr<const Generator> makeGenerator(const SignalDescription& desc, std::string* error)
{
    if (const auto* sine = std::get_if<SineSignal>(&desc))
        return std::make_shared<Sine>(*sine);
    if (const auto* noise = std::get_if<NoiseSignal>(&desc))
        return std::make_shared<Noise>(*noise);
    if (const auto* file = std::get_if<SoundFileSignal>(&desc))
        return loadSoundFile(*file, error);
    return std::make_shared<Silence>();
}

} // namespace hal
