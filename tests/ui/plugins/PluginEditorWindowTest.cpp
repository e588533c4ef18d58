/*
 * Opens plug-in editor windows through the window registry and checks their size, which editor
 * they hold, how a moved control reaches the audio unit, and when window and unit are released. A
 * test loads a built-in effect, calls open() with a slot id, and works on the window the presenter
 * then holds for that slot. After a close, settleWidgets() has to run before a window or its unit
 * can be expected to be gone.
 */
#include "ui/plugins/PluginEditorWindow.h"

#include "app/plugins/PluginWindowManager.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/au/effects/GainUnit.h"
#include "platform/dispatch/MainPump.h"
#include "support/BuiltInEffects.h"
#include "support/EditorWindowPresenter.h"
#include "ui/plugins/CustomPluginEditor.h"
#include "ui/plugins/GenericPluginEditor.h"
#include "ui/plugins/ParameterControl.h"
#include "ui/plugins/ParameterControlRules.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QDial>
#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

class PluginEditorWindowTest : public testing::Test {
protected:
    // Shows the unit's window through the registry, as the mix controller does.
    PluginEditorWindow* open(
        const QUuid& slot, const std::shared_ptr<au::AudioUnit>& unit, const QString& title)
    {
        windows.open(slot, unit, title);
        // The window need not exist when the registry call returns, so the main queue is pumped
        // until the presenter has it. A timeout gives null, which callers assert on before use.
        if (!dispatch::pumpMainUntil([&] { return presenter.editors.window(slot) != nullptr; }))
            return nullptr;
        return presenter.editors.window(slot);
    }
    // Lets deferred deletions run.
    static void settleWidgets()
    {
        // Outside a running event loop processEvents() alone leaves deleteLater() requests
        // waiting, so they are sent by name first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Declared before the registry, so it is built first and is still there while the registry is
    // destroyed.
    test::EditorWindowPresenter presenter;
    PluginWindowManager windows;
};

TEST_F(PluginEditorWindowTest, SizesFollowTheEditorWithAMinimumOf320By180)
{
    struct Case {
        au::FourCharCode subtype;
        bool ownEditor;
        QSize content; // none: the generic editor's own size, at least the minimum
    };
    const Case cases[] = {
        { au::kSubtypeCompressor, true, { 600, 400 } },
        { au::kSubtypeLimiter, true, { 320, 240 } },
        { au::kSubtypeParametricEQ, true, { 420, 200 } },
        { au::kSubtypeTrim, false, {} },
        { au::kSubtypeDelay, false, {} },
    };
    for (const Case& c : cases) {
        const auto unit = test::loadBuiltInEffect(c.subtype);
        ASSERT_TRUE(unit);
        auto* window = open(QUuid::createUuid(), unit, "Effect — Maker");
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowTitle(), "Effect — Maker");
        EXPECT_EQ(window->showsOwnEditor(), c.ownEditor);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        // A default QSize is -1 by -1 and so not valid, which sends the rows without a size to the
        // minimum check.
        if (c.content.isValid()) {
            EXPECT_EQ(window->size(), c.content);
        } else {
            EXPECT_GE(window->width(), 320);
            EXPECT_GE(window->height(), 180);
            EXPECT_TRUE(dynamic_cast<GenericPluginEditor*>(window->editor()));
        }
    }
}

TEST_F(PluginEditorWindowTest, TheUnitsOwnEditorPlacesEachControlAsItsLayoutSays)
{
    const auto unit = test::loadBuiltInEffect(au::kSubtypeCompressor);
    auto* window = open(QUuid::createUuid(), unit, "Look-Ahead Compressor — Pellory Sound");
    ASSERT_TRUE(window);
    auto* editor = dynamic_cast<CustomPluginEditor*>(window->editor());
    ASSERT_TRUE(editor);
    auto* ratio = editor->control("ratio");
    ASSERT_TRUE(ratio);
    EXPECT_EQ(ratio->geometry(), QRect(130, 60, 120, 120));
    EXPECT_TRUE(qobject_cast<QDial*>(ratio->slider()));
    auto* threshold = editor->control("threshold");
    ASSERT_TRUE(threshold);
    ASSERT_TRUE(qobject_cast<QSlider*>(threshold->slider()));
    EXPECT_EQ(qobject_cast<QSlider*>(threshold->slider())->orientation(), Qt::Vertical);

    // The slider's top end must pass through the control to the unit's own parameter and back into
    // the readout: 20 is stored and shown as "20.0:1".
    ratio->slider()->setValue(ratio->slider()->maximum());
    EXPECT_FLOAT_EQ(unit->parameterTree().parameter(au::ParameterAddress(1))->value(), 20.0f);
    EXPECT_EQ(ratio->readout()->text(), "20.0:1");
}

TEST_F(PluginEditorWindowTest, TheGenericEditorsSliderSetsItsParameter)
{
    const auto unit = test::loadBuiltInEffect(au::kSubtypeTrim);
    auto* window = open(QUuid::createUuid(), unit, "Trim — Ossel Audio");
    ASSERT_TRUE(window);
    auto* editor = dynamic_cast<GenericPluginEditor*>(window->editor());
    ASSERT_TRUE(editor);
    auto* gain = editor->control("gain");
    ASSERT_TRUE(gain);
    EXPECT_EQ(gain->readout()->text(), ParameterControlRules::valueText(0.0f, au::ParameterUnit::decibels));
    // Position 0 is the bottom of the range, so the unit must receive its minimum of -60 dB.
    gain->slider()->setValue(0);
    EXPECT_FLOAT_EQ(unit->parameterTree().parameter(au::GainUnit::kGain)->value(), -60.0f);
    EXPECT_EQ(gain->readout()->text(), ParameterControlRules::valueText(-60.0f, au::ParameterUnit::decibels));
}

TEST_F(PluginEditorWindowTest, OneWindowPerSlotASecondOpenRaisesItAndClosingForgetsIt)
{
    const auto unit = test::loadBuiltInEffect(au::kSubtypeTrim);
    const QUuid slot = QUuid::createUuid();
    // QPointer turns null when the widget is destroyed, which lets the test see the deletion
    // without touching freed memory.
    QPointer<PluginEditorWindow> window = open(slot, unit, "Trim");
    ASSERT_TRUE(window);
    windows.open(slot, unit, "Trim");
    dispatch::drainMain();
    EXPECT_EQ(presenter.raised, 1);
    EXPECT_EQ(presenter.editors.windowCount(), 1u);
    EXPECT_EQ(presenter.editors.window(slot), window.data());

    window->close(); // the close button
    EXPECT_FALSE(windows.hasWindow(slot));
    EXPECT_EQ(presenter.editors.windowCount(), 0u);
    settleWidgets();
    EXPECT_TRUE(window.isNull()) << "a closed window is released";

    // The slot can be used again after a close by the user, and this time the registry does the
    // closing.
    QPointer<PluginEditorWindow> again = open(slot, unit, "Trim");
    ASSERT_TRUE(again);
    windows.close(slot);
    settleWidgets();
    EXPECT_TRUE(again.isNull());
    EXPECT_FALSE(windows.hasWindow(slot));
}

TEST_F(PluginEditorWindowTest, AClosedWindowLetsGoOfItsUnit)
{
    auto unit = test::loadBuiltInEffect(au::kSubtypeLimiter);
    const std::weak_ptr<au::AudioUnit> weak = unit;
    const QUuid slot = QUuid::createUuid();
    ASSERT_TRUE(open(slot, unit, "Limiter"));
    // With the test's own reference dropped, the unit can live on only through what the open
    // window holds.
    unit.reset();
    EXPECT_FALSE(weak.expired()) << "an open window keeps its unit";
    windows.closeAll();
    settleWidgets();
    EXPECT_TRUE(weak.expired());
}

} // namespace
} // namespace olbrix
