// What the engaged application costs against its render, side by side over the same stretch: the
// application as the binary runs it (the emulated world on the wall clock, its window shown), eight
// playing applications as sources and three built-in inserts, engaged; and, on a thread of its own
// meanwhile, the same render offline (eight inputs on the output's clock, stamped as the taps stamp
// theirs, the same three inserts, 512-frame cycles at 48 kHz), paced by the wall clock so that it
// renders the same stretch of audio under the same load and caches. Prints each as a share of one
// core, the application split into its main thread and the others (the world's clock, the engine),
// and the ratio. Run it through bench/engaged_cost.sh (offscreen). Arguments: seconds measured (20
// by default).
#include "app/AppModel.h"
#include "app/chain/MasterChainController.h"
#include "app/chain/MasterChainModel.h"
#include "app/chain/MixDestination.h"
#include "app/chain/MixInsertsModel.h"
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
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using namespace olbrix;

constexpr int kSources = 8;
constexpr std::uint32_t kCycle = 512;
constexpr double kRate = 48000.0;
const au::FourCharCode kInserts[] = { au::kSubtypeTrim, au::kSubtypeParametricEQ, au::kSubtypeCompressor };
constexpr double kSourceLevel = 0.1;
// What source `i` plays: the same in the application and in its render offline.
double sourceFrequency(int i)
{
    return 220.0 * (i + 1);
}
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

// The process's threads but `skipped` (the offline render's, measured on its own).
Split processSeconds(const QString& skipped)
{
    Split split;
    const QString self = QString::number(getpid());
    for (const QString& tid :
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (tid != skipped)
            (tid == self ? split.main : split.others) += threadSeconds(tid);
    return split;
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The engaged mix's own render, offline, on a thread of its own while the application runs: each
// pass renders the cycles the wall clock has reached, as the world's clock does, and only the
// renders (with their inputs' writes) are counted. The inputs are written as the taps write them,
// stamped on the output's clock, so each is read as a plain delay line, as in the application.
class RenderAlongside {
public:
    RenderAlongside()
    {
        for (const au::FourCharCode subtype : kInserts)
            if (auto unit = test::builtInEffectNode(subtype))
                m_units.push_back(unit);
        for (int i = 0; i < kSources; ++i) {
            m_rings.push_back(m_chain.addInput("in" + std::to_string(i), 1.0f));
            m_signals.push_back(loop(sourceFrequency(i)));
        }
        m_chain.setUnits(m_units);
        m_chain.startOffline(kCycle, kClockDomain);
    }

    void start()
    {
        m_thread = std::thread([this] { run(); });
        while (m_tid.load() == 0)
            std::this_thread::yield();
    }
    // Stops it; the CPU seconds its renders took and the seconds of audio they made.
    std::pair<double, double> stop()
    {
        m_stopping = true;
        m_thread.join();
        return { m_cpu, double(m_cycles) * kCycle / kRate };
    }
    QString tid() const { return QString::number(m_tid.load()); }
    // Whether every input played its own clock's audio as a delay line, without a gap, and the
    // inserts made sound of it.
    bool heard() const
    {
        for (int i = 0; i < kSources; ++i) {
            const auto* matcher = m_chain.matcher("in" + std::to_string(i));
            if (!matcher || !matcher->isSameClock() || matcher->underruns() != 0)
                return false;
        }
        const float* left = m_kept->floatChannelData()[0];
        return std::any_of(left, left + kCycle, [](float sample) { return std::fabs(sample) > 1e-3f; });
    }

private:
    static constexpr std::uint32_t kClockDomain = 7;
    static constexpr auto kPass = std::chrono::milliseconds(50);

    void run()
    {
        m_tid = gettid();
        const auto begin = std::chrono::steady_clock::now();
        auto next = begin;
        while (!m_stopping) {
            next += kPass;
            std::this_thread::sleep_until(next);
            const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin);
            const auto due = std::int64_t(elapsed.count() * kRate / kCycle);
            const double before = threadCpuSeconds();
            for (; m_cycles < due; ++m_cycles)
                renderCycle();
            m_cpu += threadCpuSeconds() - before;
        }
    }

    // A second of a source's sine, whole periods, with one cycle more at the end: a cycle read from
    // any frame of the second goes on seamlessly.
    static std::vector<float> loop(double frequency)
    {
        const auto frames = std::size_t(kRate) + kCycle;
        std::vector<float> stereo(2 * frames);
        for (std::size_t i = 0; i < frames; ++i)
            stereo[2 * i] = stereo[2 * i + 1]
                = float(kSourceLevel * std::sin(2.0 * M_PI * frequency * double(i) / kRate));
        return stereo;
    }

    void renderCycle()
    {
        const auto at = std::uint64_t(double(m_cycles) * kCycle / kRate * 1e9);
        const auto offset = std::size_t(m_cycles * kCycle % std::int64_t(kRate));
        for (std::size_t i = 0; i < m_rings.size(); ++i)
            m_rings[i]->write(m_signals[i].data() + 2 * offset, kCycle, BlockTime { at, at, kClockDomain });
        m_chain.renderOffline(kCycle, *m_kept);
    }

    std::vector<MasterChainEngine::Unit> m_units;
    MasterChainEngine m_chain { kRate, 2, 32768, 4096, false, MasterChainEngine::RingReading::rateMatched };
    std::vector<std::shared_ptr<AudioRingBuffer>> m_rings;
    std::vector<std::vector<float>> m_signals;
    const std::unique_ptr<engine::PCMBuffer> m_kept
        = engine::PCMBuffer::make(*engine::AudioFormat::standard(kRate, 2), kCycle);
    std::thread m_thread;
    std::atomic<pid_t> m_tid { 0 };
    std::atomic<bool> m_stopping { false };
    std::int64_t m_cycles = 0;
    double m_cpu = 0;
};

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
    MasterChainModel& mix = shell->model().chain();
    hal::FakePids pids(3101);
    for (int i = 0; i < kSources; ++i) {
        const std::string name = "Player " + std::to_string(i + 1);
        const hal::ObjectID process
            = server->spawnProcess({ pids.next(), "org.example.player" + std::to_string(i), name,
                hal::SineSignal { sourceFrequency(i), kSourceLevel }, 0, true, false });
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

    RenderAlongside render;
    render.start();
    const Split before = processSeconds(render.tid());
    settle(int(seconds * 1000));
    const Split after = processSeconds(render.tid());
    const auto [renderCpu, rendered] = render.stop();
    const double main = after.main - before.main;
    const double others = after.others - before.others;
    mix.run().disengage();
    dispatch::drainMain();
    if (!render.heard()) {
        std::fprintf(stderr, "the offline render did not play its inputs as the application does\n");
        return 1;
    }

    // The render as a share of a core over the audio it made (the stretch, to within one pass).
    const double renderShare = renderCpu / rendered;
    const double engaged = main + others;
    std::printf("engaged, %d sources x %zu inserts, over %.0f s: %.2f %% of a core (main thread %.2f %%, "
                "others %.2f %%)\n",
        kSources, std::size(kInserts), seconds, percent(engaged, seconds), percent(main, seconds),
        percent(others, seconds));
    std::printf("its render offline, alongside: %.3f %% of a core; engaged / render = %.1fx (others / render "
                "= %.1fx)\n",
        100.0 * renderShare, engaged / seconds / renderShare, others / seconds / renderShare);
    return 0;
}
