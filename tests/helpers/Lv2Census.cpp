// Which installed LV2 plug-ins OLBRIX hosts, read with its own LV2 source: one line per plug-in,
// "hosted" or "left out", its binary, URI and name, and the reason it is left out. With "load",
// every hosted one is also made and fed one second of a 1 kHz tone, and a plug-in that does not
// start is left out with the reason it gave. Run by hand, for measuring.
//   lv2_census <colon-separated LV2 path> [load]
#include "platform/au/Error.h"
#include "platform/au/lv2/Lv2Plugin.h"
#include "platform/au/lv2/Lv2Unit.h"
#include "platform/au/lv2/Lv2Usability.h"
#include "platform/au/lv2/Lv2World.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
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

} // namespace

int main(int argc, char** argv)
{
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
