// A plug-in's editor window changes what the listener hears: app A's 1 kHz tone through a trim
// on Main, to the speakers, in virtual time.
#include "platform/au/BuiltInEffects.h"
#include "support/EditorWindowPresenter.h"
#include "support/InsertFixture.h"
#include "ui/plugins/GenericPluginEditor.h"
#include "ui/plugins/ParameterControl.h"
#include "ui/plugins/ParameterControlRules.h"
#include "ui/plugins/PluginEditorWindow.h"

#include <QAbstractSlider>
#include <QLabel>

namespace olbrix::test {
namespace {

class PluginEditorHeard : public InsertFixture {
protected:
    ~PluginEditorHeard() override { PluginWindowManager::shared().closeAll(); }
    double heardA() const { return world.toneAt(world.speakers, MixWorld::kFrequencyA, 0.25); }

    EditorWindowPresenter windows; // installed over the fixture's recording presenter
};

TEST_F(PluginEditorHeard, TheGenericEditorsSliderChangesTheLevelAtTheOutput)
{
    addA();
    chain->engage();
    const QUuid slot = load(installed(au::kSubtypeTrim));
    run(0.5);
    const double before = heardA();
    ASSERT_NEAR(before, MixWorld::kToneLevel, 0.015);

    chain->openEditor(slot, "main");
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return windows.editors.window(slot) != nullptr; }));
    auto* window = windows.editors.window(slot);
    EXPECT_EQ(window->windowTitle(), "Trim — Ossel Audio");
    auto* editor = dynamic_cast<GenericPluginEditor*>(window->editor());
    ASSERT_TRUE(editor);
    auto* gain = editor->control("gain");
    ASSERT_TRUE(gain);
    // -60…+24 dB over 1000 steps: position 571 is -60 + 0.571 × 84 = -12.0 dB.
    gain->slider()->setValue(571);
    EXPECT_EQ(gain->readout()->text(), ParameterControlRules::valueText(-12.0f, au::ParameterUnit::decibels));
    run(0.5);
    EXPECT_NEAR(decibels(heardA() / before), -12.0, 0.1);

    chain->openEditor(slot, "main");
    dispatch::drainMain();
    EXPECT_EQ(windows.raised, 1);
    EXPECT_EQ(windows.editors.windowCount(), 1u);

    chain->removeSlot(slot, "main");
    EXPECT_EQ(windows.editors.windowCount(), 0u) << "the window goes with its slot";
}

} // namespace
} // namespace olbrix::test
