/*
 * Extends the canvas fixture with what inspector tests need: select a node, get its panel by type,
 * and read the panel's rows by key. It also drives the mix through the chain controller, adding a
 * source, engaging, and loading effects. Saved node looks are shared state in QSettings, so they
 * are cleared around each test. Show the canvas before selecting, since the panel helpers use the
 * view directly.
 */
#pragma once

#include "CanvasWorld.h"
#include "audio/AudioUnitCatalog.h"
#include "ui/canvas/blocks/TivaneCanvasRows.h"
#include "ui/canvas/inspector/TivaneCanvasInspector.h"
#include "ui/canvas/looks/TivaneCanvasCustomize.h"

#include <QSettings>
#include <cmath>

namespace olbrix::test {

// A canvas whose inspector is read panel by panel. Node looks start and end empty.
class CanvasPanelFixture : public CanvasFixture {
protected:
    CanvasPanelFixture() { clearLooks(); }
    ~CanvasPanelFixture() override { clearLooks(); }

    // QSettings outlives a test, so looks left there would reach the next one; hence the call at
    // both ends.
    static void clearLooks()
    {
        QSettings settings;
        settings.remove(TivaneCanvasCustomize::kSymbolsKey);
        settings.remove(TivaneCanvasCustomize::kPhotosKey);
    }

    // Selects the node and gives its kind's panel (none when it shows another).
    template <class Panel> Panel* select(const QString& nodeID)
    {
        // The inspector is read after settle(), which renders the new selection.
        view->setSelectedID(nodeID);
        settle();
        return shown<Panel>();
    }
    template <class Panel> Panel* shown() const { return view->inspector()->template panel<Panel>(); }

    static QString value(const TivaneCanvasRows* rows, const QString& key)
    {
        for (const auto& row : rows->rows())
            if (row.key == key)
                return row.value;
        // A missing row gives text that names its key, so a failed comparison says which row was
        // absent.
        return QStringLiteral("<no row ") + key + QStringLiteral(">");
    }
    // An absent key gives an invalid QColor.
    static QColor tint(const TivaneCanvasRows* rows, const QString& key)
    {
        for (const auto& row : rows->rows())
            if (row.key == key)
                return row.tint;
        return {};
    }

    MasterChainController& chain() { return model.chain(); }
    QString addA()
    {
        chain().addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
        return appSourceID();
    }
    void engage()
    {
        // A failed ASSERT returns from this helper alone; the calling test carries on.
        chain().engage();
        ASSERT_TRUE(chain().isEngaged()) << chain().statusLine().toStdString();
        run(0.5);
    }
    // The installed effect with this subtype.
    static AudioUnitDescriptor installed(au::FourCharCode subtype)
    {
        // The list is fetched once per process and reused by later calls.
        static const auto effects = AudioUnitCatalog::installedEffects();
        // The subtype becomes eight hex digits between colons: 0x1a2b gives ":00001a2b:". The
        // colons keep it from matching part of a longer field.
        const QString code = QStringLiteral(":%1:").arg(subtype, 8, 16, QLatin1Char('0'));
        for (const auto& effect : effects)
            if (effect.id.contains(code))
                return effect;
        ADD_FAILURE() << "not installed";
        return {};
    }
    // Loads an effect into a destination's chain and waits for it; its slot id.
    QUuid load(const AudioUnitDescriptor& descriptor, const QString& destinationID = QStringLiteral("main"))
    {
        chain().addPlugin(descriptor, destinationID);
        // Loading finishes on the main queue, so the queue is pumped until the chain is no longer
        // busy. The id returned is that of the last slot, and back() needs the list not to be
        // empty.
        EXPECT_TRUE(dispatch::pumpMainUntil([this] { return !chain().isBusy(); }));
        settle();
        return chain().destination(destinationID)->chain.slotList().back().id;
    }
    // Full scale, 1.0, gives 0 and 0.5 gives about -6.02. Zero gives minus infinity.
    static double dBFS(double amplitude) { return 20.0 * std::log10(amplitude); }
    static QString phonesUID() { return QString::fromStdString(MixWorld::headphonesUID); }
};

} // namespace olbrix::test
