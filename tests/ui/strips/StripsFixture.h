#pragma once

#include "app/chain/MasterChainController.h"
#include "app/plugins/PluginWindowManager.h"
#include "audio/AudioUnitCatalog.h"
#include "audio/ChainPresetStore.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/dispatch/MainPump.h"
#include "ui/ViewWorld.h"
#include "ui/strips/TivaneStripsAddTile.h"
#include "ui/strips/TivaneStripsDestinationStrip.h"
#include "ui/strips/TivaneStripsSlotRow.h"
#include "ui/strips/TivaneStripsSourceStrip.h"
#include "ui/strips/TivaneStripsView.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QToolButton>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <system_error>

namespace olbrix::test {

// A strips view over the views' test world, shown offscreen at the main window's detail size.
// The presets a test saved go with it: the next test (or the same one, repeated) finds none.
// Main thread.
class StripsFixture : public ::testing::Test {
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
        model.select(selection);
        view = std::make_unique<TivaneStripsView>(model);
        view->resize(size);
        view->show();
        QApplication::processEvents();
        return *view;
    }

    MasterChainController& chain() { return model.chain(); }

    QString appID(hal::ObjectID process) const { return QStringLiteral("app.") + QString::number(process); }

    // Adds application A (by the world's id) and returns its channel id.
    QString addA()
    {
        chain().addChannel(AppSource { model.world.appA }, QStringLiteral("app-a"));
        return appID(model.world.appA);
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

    // The menu as it is when it opens.
    static QMenu* opened(QToolButton* button)
    {
        if (!button || !button->menu())
            return nullptr;
        emit button->menu()->aboutToShow();
        return button->menu();
    }
    static QAction* item(QToolButton* button, const QString& text)
    {
        QMenu* menu = opened(button);
        if (!menu)
            return nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    static QStringList titles(QToolButton* button)
    {
        QStringList result;
        if (QMenu* menu = opened(button))
            for (QAction* action : menu->actions())
                result.append(action->isSeparator() ? QStringLiteral("---") : action->text());
        return result;
    }

    // Lets deferred deletions and queued calls run.
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void screenshot(const QString& name)
    {
        // Layouts settle over a few rounds of posted requests (a child hidden inside a page).
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(view->grab().save(artifactPath(name)));
    }

    ViewWorld model;
    std::unique_ptr<TivaneStripsView> view;
};

} // namespace olbrix::test
