/*
 * Tests how the catalogue model loads, publishes and filters the list of effects. A load runs its
 * scan off the main thread and the result arrives through the main queue, so the tests call
 * load(), pump the main queue until a condition holds, and then look at the model. GatedScan keeps
 * a scan open so that the state in the middle of a load can be examined.
 */
#include "app/plugins/PluginCatalogModel.h"

#include "app/plugins/PluginScans.h"
#include "audio/AudioUnitCatalog.h"
#include "platform/dispatch/MainPump.h"

#include <QThreadPool>
#include <atomic>
#include <future>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

// The identifier is built from the two lengths: "Reverb" by "Norte Audio" gets 61756678:6:11.
// Names of equal length from makers of equal length would therefore share an identifier.
AudioUnitDescriptor effect(const QString& name, const QString& maker)
{
    return AudioUnitDescriptor { QStringLiteral("61756678:%1:%2").arg(name.size()).arg(maker.size()), name,
        maker, QStringLiteral("Effect"), false, true, false, QStringLiteral("1.0.0") };
}

// Neither sorted by name nor grouped by maker, so a sorted result differs from this order. The
// lower-case "compressor" shows that sorting ignores case: by character code it would come after
// "Reverb".
const std::vector<AudioUnitDescriptor> kEffects { effect("Reverb", "Norte Audio"),
    effect("Delay", "Kestrel Labs"), effect("compressor", "Norte Audio"), effect("Gate", "Kestrel Labs") };

// A scan that counts its runs and holds each one until the test lets it finish.
class GatedScan {
public:
    PluginCatalogModel::Scan scan()
    {
        // The lambda keeps a pointer to this object, so the object must outlive any scan still
        // running. A promise gives out its future once, so a second run of the same gate would
        // throw here instead of waiting.
        return [this] {
            ++started;
            release.get_future().wait();
            ++finished;
            return result;
        };
    }
    // May be called before the scan reaches its wait, which then returns at once. A second call
    // would throw, because the promise is already fulfilled.
    void finish() { release.set_value(); }

    std::vector<AudioUnitDescriptor> result = kEffects;
    // The counters are atomic because the worker raises them while the main thread polls them.
    std::atomic<int> started { 0 };
    std::atomic<int> finished { 0 };
    std::promise<void> release;
};

TEST(PluginCatalogModel, TwoLoadsRunOneScanThatPublishesOnTheMainThread)
{
    GatedScan gated;
    PluginCatalogModel model(gated.scan());
    int allChanges = 0, loadingChanges = 0;
    QObject::connect(&model, &PluginCatalogModel::allChanged, [&] { ++allChanges; });
    QObject::connect(&model, &PluginCatalogModel::isLoadingChanged, [&] { ++loadingChanges; });

    model.load();
    EXPECT_TRUE(model.isLoading());
    // Comes while the first scan is still due or held at the gate, so it must join that load
    // rather than start another.
    model.load();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return gated.started == 1; }));
    EXPECT_TRUE(model.all().empty()) << "nothing before the scan ends";
    gated.finish();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !model.isLoading(); }));
    EXPECT_EQ(gated.started, 1);
    EXPECT_EQ(model.all(), kEffects) << "in the catalogue's order";
    EXPECT_EQ(allChanges, 1);
    // One change when loading begins and one when it ends; the second load() adds none.
    EXPECT_EQ(loadingChanges, 2);

    model.load(); // filled: nothing
    dispatch::drainMain();
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(gated.started, 1);
}

TEST(PluginCatalogModel, ARescanRefillsAndAnEmptyResultScansAgain)
{
    std::atomic<int> scans { 0 };
    std::vector<AudioUnitDescriptor> next; // read on the worker only while a scan runs
    PluginCatalogModel model([&] {
        ++scans;
        return next;
    });
    model.load();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !model.isLoading(); }));
    EXPECT_TRUE(model.all().empty());

    next = kEffects;
    model.load(); // found nothing last time: scans again
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !model.isLoading(); }));
    EXPECT_EQ(model.all(), kEffects);

    next = { effect("Chorus", "Norte Audio") };
    // Without emptying the list, load() would find the model filled and scan nothing. This makes
    // the third scan counted below.
    model.setAll({});
    model.load();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !model.isLoading(); }));
    EXPECT_EQ(model.all(), next);
    EXPECT_EQ(scans, 3);
}

TEST(PluginCatalogModel, QueryAndMakerFilterTheSortedList)
{
    PluginCatalogModel model([] { return kEffects; });
    // Fills the model directly, so the scan passed above is not needed and nothing has to be
    // pumped.
    model.setAll(kEffects);
    const auto names = [&] {
        QStringList list;
        for (const auto& descriptor : model.filtered())
            list << descriptor.name;
        return list;
    };
    struct Case {
        QString query;
        std::optional<QString> maker;
        QStringList expected;
    };
    // The query is trimmed and matched without regard to case against name and maker: " GAT "
    // finds "Gate", and "kestrel" finds both effects of that maker. A chosen maker narrows the
    // result further, so "rev" with "Kestrel Labs" leaves nothing.
    const Case cases[] = {
        { "", std::nullopt, { "compressor", "Delay", "Gate", "Reverb" } },
        { "   ", std::nullopt, { "compressor", "Delay", "Gate", "Reverb" } },
        { " GAT ", std::nullopt, { "Gate" } },
        { "kestrel", std::nullopt, { "Delay", "Gate" } },
        { "", QStringLiteral("Norte Audio"), { "compressor", "Reverb" } },
        { "rev", QStringLiteral("Norte Audio"), { "Reverb" } },
        { "rev", QStringLiteral("Kestrel Labs"), {} },
        { "", QStringLiteral("Nobody"), {} },
    };
    for (const Case& c : cases) {
        model.setQuery(c.query);
        model.setManufacturer(c.maker);
        EXPECT_EQ(names(), c.expected) << c.query.toStdString();
        // Filtering must leave the full list whole and in its given order.
        EXPECT_EQ(model.all(), kEffects);
    }

    int changes = 0;
    QObject::connect(&model, &PluginCatalogModel::queryChanged, [&] { ++changes; });
    QObject::connect(&model, &PluginCatalogModel::manufacturerChanged, [&] { ++changes; });
    QObject::connect(&model, &PluginCatalogModel::allChanged, [&] { ++changes; });
    model.setQuery(model.query());
    model.setManufacturer(model.manufacturer());
    model.setAll(kEffects);
    EXPECT_EQ(changes, 0) << "equal values tell nobody";
}

TEST(PluginCatalogModel, AScanThatEndsAfterItsModelIsGoneIsDropped)
{
    GatedScan gated;
    auto model = std::make_unique<PluginCatalogModel>(gated.scan());
    model->load();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return gated.started == 1; }));
    // The model goes while its scan is held at the gate, which guarantees that the result comes
    // too late. The wait for the worker must come before the drain, so that whatever it posts to
    // the main queue is there to be run, and before gated is destroyed, since the scan still uses
    // it.
    model.reset();
    gated.finish();
    ASSERT_TRUE(PluginScans::waitForDone(std::chrono::seconds(5)));
    dispatch::drainMain(); // the late publication finds nobody
    EXPECT_EQ(gated.finished, 1);
}

// Qt's raster painting waits on its global pool: a scan there froze the window while it ran.
TEST(PluginCatalogModel, AScanTakesNoThreadOfQtsGlobalPool)
{
    GatedScan gated;
    PluginCatalogModel model(gated.scan());
    model.load();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return gated.started == 1; }));
    // Read while the scan is held open; after it ended the count could be zero whichever pool had
    // run it.
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    gated.finish();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !model.isLoading(); }));
}

TEST(PluginCatalogModel, EachModelScansTheInstalledEffectsForItself)
{
    PluginCatalogModel first;
    first.load();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !first.isLoading(); }));
    EXPECT_EQ(first.all(), AudioUnitCatalog::installedEffects());
    // With an empty list the comparisons between the two models would prove nothing.
    ASSERT_FALSE(first.all().empty());

    PluginCatalogModel second;
    EXPECT_TRUE(second.all().empty());
    second.load();
    // A result taken over from the first model would leave nothing to load here.
    EXPECT_TRUE(second.isLoading());
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !second.isLoading(); }));
    EXPECT_EQ(second.all(), first.all());
}

} // namespace
} // namespace olbrix
