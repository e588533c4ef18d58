#pragma once

#include "app/plugins/PluginWindowManager.h"
#include "audio/AudioUnitCatalog.h"
#include "audio/ChainPresetStore.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/dispatch/MainPump.h"
#include "ui/StyleFixture.h"
#include "ui/strips/TivaneStripsAddTile.h"
#include "ui/strips/TivaneStripsDestinationStrip.h"
#include "ui/strips/TivaneStripsSlotRow.h"
#include "ui/strips/TivaneStripsSourceStrip.h"
#include "ui/strips/TivaneStripsView.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace olbrix::test {

// A strips view over the views' test world, shown offscreen at the main window's detail size.
// The presets a test saved go with it: the next test (or the same one, repeated) finds none.
// Main thread.
class StripsFixture : public StyleFixture<TivaneStripsView> {
protected:
    ~StripsFixture() override
    {
        PluginWindowManager::shared().closeAll();
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        removePresets();
    }

    // By bytes: a name that is not valid UTF-8 names no file as text, so QDir leaves it there.
    static void removePresets()
    {
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(ChainPresetStore().directory()).toStdString(), ignored);
    }

    TivaneStripsView& show(const ChannelSelection& selection = {}, QSize size = { 1100, 720 })
    {
        return showView(selection, size);
    }

    // The catalogue's descriptor of the installed effect with this subtype.
    static AudioUnitDescriptor installed(au::FourCharCode subtype)
    {
        static const auto effects = AudioUnitCatalog::installedEffects();
        const QString code = QStringLiteral(":%1:").arg(subtype, 8, 16, QLatin1Char('0'));
        for (const auto& effect : effects)
            if (effect.id.contains(code))
                return effect;
        ADD_FAILURE() << "not installed";
        return {};
    }

    // Loads an effect into a destination's chain and waits for the outcome.
    void load(const AudioUnitDescriptor& descriptor, const QString& destinationID = QStringLiteral("main"))
    {
        chain().addPlugin(descriptor, destinationID);
        EXPECT_TRUE(dispatch::pumpMainUntil([this] { return !chain().isBusy(); }));
    }

    QStringList insertNames(const QString& destinationID = QStringLiteral("main"))
    {
        QStringList names;
        const auto destination = chain().destination(destinationID);
        for (const auto& slot : destination->chain.slotList())
            names.append(slot.name);
        return names;
    }

    TivaneStripsSourceStrip* source(const QString& id) const { return view->sourceStrip(id); }
    TivaneStripsDestinationStrip* destination(const QString& id) const { return view->destinationStrip(id); }

    // Layouts settle over a few rounds of posted requests (a child hidden inside a page).
    void screenshot(const QString& name) { StyleFixture::screenshot(name, 3); }
};

} // namespace olbrix::test
