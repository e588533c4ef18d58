/*
 * Builds the generic editor over small made-up units and checks that each parameter's traits
 * choose its control, that moving a control sets the parameter, and that the form stays within its
 * height limit. The units exist only for their parameters, so their render methods do nothing.
 * Controls are looked up by parameter identifier, while the parameter tree is read by numeric
 * address, so both must match what the unit's constructor registers.
 */
#include "ui/plugins/GenericPluginEditor.h"

#include "core/AudioUnitDescriptor.h"
#include "platform/au/AudioUnit.h"
#include "ui/plugins/ParameterControl.h"
#include "ui/plugins/ParameterControlRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

// A unit whose parameters show every kind of row: a plain and a whole-number slider, a
// logarithmic one, a toggle, a choice and a reported value.
class ShapedUnit final : public au::AudioUnit {
public:
    explicit ShapedUnit(int extraRows = 0)
        : AudioUnit({ au::kTypeEffect, 1, 2, 0, 0 }, 1)
    {
        m_parameters.add(0, "gain", "Gain", -70, 70, 0, au::ParameterUnit::decibels);
        au::ParameterTraits whole;
        whole.isInteger = true;
        m_parameters.add(1, "stages", "Stages", 1, 8, 2, au::ParameterUnit::generic, whole);
        au::ParameterTraits logarithmic;
        logarithmic.isLogarithmic = true;
        m_parameters.add(2, "time", "Time", 1, 1000, 10, au::ParameterUnit::milliseconds, logarithmic);
        m_parameters.add(3, "enable", "Enable", 0, 1, 1, au::ParameterUnit::boolean);
        au::ParameterTraits listed;
        listed.valueNames = { { 0, "Low shelf" }, { 1, "Peak" }, { 2, "High shelf" } };
        m_parameters.add(4, "shape", "Shape", 0, 2, 1, au::ParameterUnit::generic, listed);
        au::ParameterTraits reported;
        reported.isReadOnly = true;
        m_parameters.add(5, "level", "Level", -90, 6, -90, au::ParameterUnit::decibels, reported);
        // Extra rows start at address 10, clear of the fixed addresses 0 to 5, and carry their
        // index in the identifier so that each can be looked up.
        for (int i = 0; i < extraRows; ++i)
            m_parameters.add(ParameterAddress(10 + i), "extra" + std::to_string(i), "Extra", 0, 1, 0,
                au::ParameterUnit::generic);
    }

private:
    using ParameterAddress = au::ParameterAddress;
    void setUpRender(double, std::uint32_t, std::uint32_t) override { }
    void render(float* const*, std::uint32_t, std::uint32_t) noexcept override { }
};

// A unit whose side-chain input hears silence.
class SideChainUnit final : public au::AudioUnit {
public:
    SideChainUnit()
        : AudioUnit({ au::kTypeEffect, 3, 4, 0, 0 }, 1)
    {
        m_parameters.add(0, "threshold", "Threshold", -60, 0, -20, au::ParameterUnit::decibels);
    }
    // This override is what separates the unit from ShapedUnit as far as the note is concerned;
    // the editor asks the unit rather than looking at its parameters.
    bool hasSilentSideChain() const override { return true; }

private:
    void setUpRender(double, std::uint32_t, std::uint32_t) override { }
    void render(float* const*, std::uint32_t, std::uint32_t) noexcept override { }
};

TEST(GenericPluginEditor, AnEffectWithASideChainSaysItsSideChainInputIsSilent)
{
    GenericPluginEditor withSideChain(std::make_shared<SideChainUnit>());
    const auto* note = withSideChain.findChild<QLabel*>(QStringLiteral("sideChainNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), AudioUnitDescriptor::silentSideChainNote());
    // The note is added beside the parameter rows and does not replace them.
    EXPECT_NE(withSideChain.control(QStringLiteral("threshold")), nullptr);

    GenericPluginEditor without(std::make_shared<ShapedUnit>());
    EXPECT_EQ(without.findChild<QLabel*>(QStringLiteral("sideChainNote")), nullptr);
}

TEST(GenericPluginEditor, EachParameterGetsTheRowItsShapeCallsFor)
{
    auto unit = std::make_shared<ShapedUnit>();
    GenericPluginEditor editor(unit);
    struct Case {
        const char* identifier;
        ParameterControl::Kind kind;
        QString text;
    };
    // Values are the defaults registered by the unit. Decibel texts come from the same rule the
    // rows should use, so the test does not fix their wording. The toggle's text is empty because
    // the loop compares text only where a readout or a choice exists.
    const Case cases[] = {
        { "gain", ParameterControl::Kind::slider,
            ParameterControlRules::valueText(0.0f, au::ParameterUnit::decibels) },
        { "stages", ParameterControl::Kind::slider, "2" },
        { "time", ParameterControl::Kind::slider, "10.0 ms" },
        { "enable", ParameterControl::Kind::toggle, {} },
        { "shape", ParameterControl::Kind::choice, "Peak" },
        { "level", ParameterControl::Kind::readout,
            ParameterControlRules::valueText(-90.0f, au::ParameterUnit::decibels) },
    };
    for (const auto& c : cases) {
        auto* control = editor.control(c.identifier);
        ASSERT_TRUE(control) << c.identifier;
        EXPECT_EQ(control->kind(), c.kind) << c.identifier;
        if (control->readout()) {
            EXPECT_EQ(control->readout()->text(), c.text) << c.identifier;
        }
        if (control->choice()) {
            EXPECT_EQ(control->choice()->currentText(), c.text);
        }
    }
    EXPECT_EQ(editor.control("level")->slider(), nullptr);
    EXPECT_TRUE(editor.control("enable")->toggle()->isChecked());
}

TEST(GenericPluginEditor, ControlsSetWholeListedAndLogarithmicValues)
{
    // The test keeps its own shared pointer so that it can read the parameter tree behind the
    // editor's back and see what a control really stored.
    auto unit = std::make_shared<ShapedUnit>();
    GenericPluginEditor editor(unit);
    auto& tree = unit->parameterTree();

    // Stages run from 1 to 8, so the middle is 1 + 7 × 0.5 = 4.5; the parameter stores 5, and the
    // readout shows it without decimals.
    auto* stages = editor.control("stages");
    stages->slider()->setValue(500); // half-way: 4.5, rounded
    EXPECT_FLOAT_EQ(tree.parameter(1)->value(), 5.0F);
    EXPECT_EQ(stages->readout()->text(), "5");

    // The middle is the square root of 1 × 1000, about 31.62; a linear slider would give 500.5
    // here.
    auto* time = editor.control("time");
    time->slider()->setValue(500); // the geometric middle of 1…1000 ms
    EXPECT_NEAR(tree.parameter(2)->value(), 31.62F, 0.05F);

    auto* shape = editor.control("shape");
    shape->choice()->setCurrentIndex(2);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is raised by hand to stand for the click.
    emit shape->choice()->activated(2);
    EXPECT_FLOAT_EQ(tree.parameter(4)->value(), 2.0F);
    tree.parameter(4)->setValue(0.2F); // snaps to the nearest listed value
    EXPECT_FLOAT_EQ(tree.parameter(4)->value(), 0.0F);
    // The parameter was changed directly, so the control is told to read it again before its text
    // is checked.
    shape->syncFromParameter();
    EXPECT_EQ(shape->choice()->currentText(), "Low shelf");

    // A reported value changes only when the effect reports it; the editor reads it again.
    tree.parameter(5)->setValue(0.0F);
    // A plain setValue leaves the read-only parameter at its default; only report() gets a new
    // value through.
    EXPECT_FLOAT_EQ(tree.parameter(5)->value(), -90.0F);
    tree.parameter(5)->report(-12.0F);
    editor.show();
    editor.refreshReadouts();
    EXPECT_EQ(editor.control("level")->readout()->text(),
        ParameterControlRules::valueText(-12.0f, au::ParameterUnit::decibels));
}

TEST(GenericPluginEditor, ManyRowsScrollInsteadOfGrowingPastTheMaximumHeight)
{
    GenericPluginEditor few(std::make_shared<ShapedUnit>());
    EXPECT_LE(few.sizeHint().height(), GenericPluginEditor::kMaximumHeight);
    GenericPluginEditor many(std::make_shared<ShapedUnit>(40));
    // Forty extra rows make 46, enough to hit the limit exactly, so the size hint is capped and
    // the rest is reached by scrolling.
    EXPECT_EQ(many.sizeHint().height(), GenericPluginEditor::kMaximumHeight);
    ASSERT_TRUE(many.findChild<QScrollArea*>());
    // The last row still has its control: rows outside the visible area are built, not dropped.
    EXPECT_TRUE(many.control("extra39"));
}

} // namespace
} // namespace olbrix
