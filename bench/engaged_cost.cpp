// What the engaged application costs against its render, side by side in one run: the application
// as the binary runs it (the emulated world on the wall clock, its window shown), eight playing
// applications as sources and three built-in inserts, engaged; then the same render offline (eight
// rate-matched inputs, the same three inserts, 512-frame cycles at 48 kHz) for as long as the
// application ran. Prints each as a share of one core, the application split into its main
// thread and the others (the world's clock, the engine), and the ratio. Run it through
// bench/engaged_cost.sh (offscreen). Arguments: seconds measured (20 by default).
#include "app/AppModel.h"
#include "app/chain/MasterChainController.h"
#include "app/chain/MixDestination.h"
#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixSourcesModel.h"
#include "audio/AudioUnitCatalog.h"
#include "audio/MasterChainEngine.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/dispatch/MainPump.h"
#include "platform/hal/EmulatedServer.h"
#include "platform/hal/FakePids.h"
#include "support/BuiltInEffects.h"
#include "support/PrivateHome.h"
#include "ui/shell/ShellApplication.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace olbrix;

constexpr int kSources = 8;
constexpr std::uint32_t kCycle = 512;
constexpr double kRate = 48000.0;
const au::FourCharCode kInserts[] = { au::kSubtypeTrim, au::kSubtypeParametricEQ, au::kSubtypeCompressor };
// The same effects by the names the application lists them under.
const char* const kInsertNames[] = { "Trim", "Parametric EQ", "Look-Ahead Compressor" };

// Runs the event loop as the application does: a pump that polls every millisecond would be
// measured with it.
void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU seconds a thread of this process has used (utime + stime).
double threadSeconds(const QString& tid)
{
    std::ifstream file(QStringLiteral("/proc/self/task/%1/stat").arg(tid).toStdString());
    std::string line;
    std::getline(file, line);
    // Fields after the command (which may hold spaces), from the third on.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

struct Split {
    double main = 0;
    double others = 0;
};

Split processSeconds()
{
    Split split;
    const QString self = QString::number(getpid());
    for (const QString& tid :
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        (tid == self ? split.main : split.others) += threadSeconds(tid);
    return split;
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The engaged mix's own render, offline: CPU seconds for `seconds` of audio.
double renderSeconds(double seconds)
{
    std::vector<MasterChainEngine::Unit> units;
    for (const au::FourCharCode subtype : kInserts)
        if (auto unit = test::builtInEffectNode(subtype))
            units.push_back(unit);
    MasterChainEngine chain(kRate, 2, 32768, 4096, false, MasterChainEngine::RingReading::rateMatched);
    std::vector<std::shared_ptr<AudioRingBuffer>> rings;
    for (int i = 0; i < kSources; ++i)
        rings.push_back(chain.addInput("in" + std::to_string(i), 0.5f));
    chain.setUnits(units);
    chain.startOffline(kCycle, 7);
    std::vector<float> block(kCycle * 2);
    for (std::uint32_t i = 0; i < kCycle; ++i)
        block[2 * i] = block[2 * i + 1] = float(0.25 * std::sin(2.0 * M_PI * 1000.0 * i / kRate));
    for (auto& ring : rings)
        for (int i = 0; i < 2; ++i)
            ring->write(block.data(), kCycle);
    const auto kept = engine::PCMBuffer::make(*engine::AudioFormat::standard(kRate, 2), kCycle);
    const auto cycles = std::int64_t(seconds * kRate / kCycle);
    const double start = threadCpuSeconds();
    for (std::int64_t c = 0; c < cycles; ++c) {
        for (auto& ring : rings)
            ring->write(block.data(), kCycle);
        chain.renderOffline(kCycle, *kept);
    }
    return threadCpuSeconds() - start;
}

double percent(double cpu, double seconds)
{
    return 100.0 * cpu / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("OLBRIX_LOG_QUIET", "1");
    olbrix::test::useHome(home);
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const double seconds = arguments.size() > 1 ? std::max(1.0, arguments[1].toDouble()) : 20.0;

    StartupOptions options;
    options.instanceName.clear();
    options.world = platform::WorldKind::emulated;
    QString failure;
    auto shell = ShellApplication::start(options, &failure);
    const auto server = std::dynamic_pointer_cast<hal::EmulatedServer>(hal::installedServer());
    if (!shell || !server) {
        std::fprintf(stderr, "cannot start the emulated world: %s\n", qPrintable(failure));
        return 1;
    }
    MixModel& mix = shell->model().chain();
    hal::FakePids pids(3101);
    for (int i = 0; i < kSources; ++i) {
        const std::string name = "Player " + std::to_string(i + 1);
        const hal::ObjectID process
            = server->spawnProcess({ pids.next(), "org.example.player" + std::to_string(i), name,
                hal::SineSignal { 220.0 * (i + 1), 0.1 }, 0, true, false });
        mix.sources().addChannel(AppSource { process }, QString::fromStdString(name));
    }
    const auto effects = AudioUnitCatalog::installedEffects();
    for (const char* name : kInsertNames) {
        const auto found = std::find_if(effects.begin(), effects.end(),
            [&](const AudioUnitDescriptor& d) { return d.name == QLatin1String(name); });
        if (found == effects.end()) {
            std::fprintf(stderr, "a built-in insert is missing\n");
            return 1;
        }
        mix.inserts().addPlugin(*found, MixDestination::mainID);
        dispatch::pumpMainUntil([&] { return !mix.inserts().isBusy(); });
    }
    mix.run().engage();
    dispatch::pumpMainUntil([&] { return mix.run().isEngaged(); }, std::chrono::seconds(5));
    if (!mix.run().isEngaged()) {
        std::fprintf(stderr, "did not engage\n");
        return 1;
    }
    settle(3000);

    const Split before = processSeconds();
    settle(int(seconds * 1000));
    const Split after = processSeconds();
    const double main = after.main - before.main;
    const double others = after.others - before.others;
    mix.run().disengage();
    dispatch::drainMain();

    const double render = renderSeconds(seconds);
    const double engaged = main + others;
    std::printf("engaged, %d sources x %zu inserts, over %.0f s: %.2f %% of a core (main thread %.2f %%, "
                "others %.2f %%)\n",
        kSources, std::size(kInserts), seconds, percent(engaged, seconds), percent(main, seconds),
        percent(others, seconds));
    std::printf("its render offline: %.3f %% of a core; engaged / render = %.1fx (others / render = %.1fx)\n",
        percent(render, seconds), engaged / render, others / render);
    return 0;
}
