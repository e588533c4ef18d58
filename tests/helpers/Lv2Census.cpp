// Which installed LV2 plug-ins OLBRIX hosts, read with its own LV2 source: one line per plug-in,
// "hosted" or "left out", its binary, URI and name, and the reason it is left out. With "load",
// every hosted one is also made and fed one second of a 1 kHz tone, and a plug-in that does not
// start is left out with the reason it gave. With "tail URI", that plug-in (at its defaults) gets
// a quarter second of a 1 kHz tone at -6 dBFS and then silence, and the level of what follows the
// tone is printed per quarter second. Run by hand, for measuring.
//   lv2_census <colon-separated LV2 path> [load | tail URI]
#include "platform/au/Error.h"
#include "platform/au/lv2/Lv2Plugin.h"
#include "platform/au/lv2/Lv2Unit.h"
#include "platform/au/lv2/Lv2Usability.h"
#include "platform/au/lv2/Lv2World.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

// The reason a hosted plug-in fails when made and run, or none.
std::optional<std::string> tryLoad(std::shared_ptr<const au::lv2::Plugin> plugin)
{
    try {
        auto unit = au::lv2::Unit::make(std::move(plugin), oslog::Logger("org.olbrix.census", "lv2"));
        unit->setRenderFormat(48000, 2);
        unit->setMaximumFramesToRender(512);
        unit->allocateRenderResources();
        std::vector<float> left(512), right(512);
        float* channels[] = { left.data(), right.data() };
        for (int block = 0; block < 94; ++block) {
            for (int i = 0; i < 512; ++i)
                left[i] = right[i]
                    = 0.25F * float(std::sin(2 * std::numbers::pi * 1000 * (block * 512 + i) / 48000.0));
            if (unit->process(channels, 512) != au::RenderStatus::ok)
                return std::string("did not render");
        }
        unit->deallocateRenderResources();
    } catch (const au::Error& error) {
        return error.description();
    }
    return std::nullopt;
}

double decibels(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(samples[i]) * double(samples[i]);
    return 10 * std::log10(std::max(sum / double(to - from), 1e-30));
}

// The tone's level while it plays and the tail's after it, in dBFS (RMS), by quarter second.
int measureTail(const std::shared_ptr<au::lv2::World>& world, const std::string& uri)
{
    for (auto& entry : world->plugins()) {
        if (entry.facts.uri != uri)
            continue;
        if (const auto reason = au::lv2::refusal(entry.facts)) {
            std::printf("left out: %s\n", reason->c_str());
            return 1;
        }
        auto unit = au::lv2::Unit::make(std::make_shared<const au::lv2::Plugin>(
                                            au::lv2::Plugin { world, entry.plugin, std::move(entry.facts) }),
            oslog::Logger("org.olbrix.census", "lv2"));
        unit->setRenderFormat(48000, 2);
        unit->setMaximumFramesToRender(512);
        unit->allocateRenderResources();
        constexpr std::size_t kQuarter = 12000;
        constexpr std::size_t kFrames = kQuarter * 9;
        std::vector<float> left(kFrames, 0.0F), right(kFrames, 0.0F);
        for (std::size_t i = 0; i < kQuarter; ++i)
            left[i] = right[i] = 0.5F * float(std::sin(2 * std::numbers::pi * 1000 * double(i) / 48000.0));
        for (std::size_t at = 0; at < kFrames; at += 512) {
            float* channels[] = { left.data() + at, right.data() + at };
            // Real time, so the worker has done what the first blocks asked before the tone ends.
            std::this_thread::sleep_for(std::chrono::microseconds(10667));
            if (unit->process(channels, std::uint32_t(std::min<std::size_t>(512, kFrames - at)))
                != au::RenderStatus::ok)
                return 1;
        }
        std::printf("tone in: -6.0 dBFS peak (-9.0 dBFS RMS); out while it plays: %.1f dBFS RMS\n",
            decibels(left, 0, kQuarter));
        for (std::size_t q = 1; q < 9; ++q)
            std::printf("after the tone %.2f-%.2f s: left %.1f dBFS, right %.1f dBFS\n", double(q - 1) / 4,
                double(q) / 4, decibels(left, q * kQuarter, (q + 1) * kQuarter),
                decibels(right, q * kQuarter, (q + 1) * kQuarter));
        return 0;
    }
    std::printf("not installed\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[2], "tail") == 0)
        return measureTail(au::lv2::World::open(std::string(argv[1])), argv[3]);
    if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "load") != 0) || argc > 3)
        return 2;
    const bool load = argc == 3;
    const auto world = au::lv2::World::open(std::string(argv[1]));
    for (auto& entry : world->plugins()) {
        auto reason = au::lv2::refusal(entry.facts);
        const std::string library = entry.facts.libraryPath;
        const std::string uri = entry.facts.uri;
        const std::string name = entry.facts.name;
        if (!reason && load)
            reason = tryLoad(std::make_shared<const au::lv2::Plugin>(
                au::lv2::Plugin { world, entry.plugin, std::move(entry.facts) }));
        std::printf("%s\t%s\t%s\t%s\t%s\n", reason ? "left out" : "hosted", library.c_str(), uri.c_str(),
            name.c_str(), reason ? reason->c_str() : "");
        std::fflush(stdout);
    }
    return 0;
}
