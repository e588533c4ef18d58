// Installed plug-ins' own editors in the slot's editor window, on a private X server: the test
// gain built here (its X11 editor, an external one and a Gtk one declared), in Main's chain, app
// A's 1 kHz tone heard at the speakers in virtual time.
#include "X11Probe.h"
#include "platform/au/ComponentManager.h"
#include "platform/au/lv2/Lv2Source.h"
#include "platform/oslog/LogCapture.h"
#include "support/EditorWindowPresenter.h"
#include "support/InsertFixture.h"
#include "ui/plugins/GenericPluginEditor.h"
#include "ui/plugins/NativePluginEditor.h"
#include "ui/plugins/PluginEditorWindow.h"

#include <QGuiApplication>

namespace olbrix::test {
namespace {

constexpr const char* kGain = "urn:olbrix:test:gain";
constexpr const char* kGainExternal = "urn:olbrix:test:gain-external";
constexpr const char* kGainGtk = "urn:olbrix:test:gain-gtk";
constexpr const char* kExternalTitle = "OLBRIX test external editor";

const std::vector<au::Component>& testBundle()
{
    static const auto components
        = au::lv2::Source({ std::string(OLBRIX_TEST_LV2_PATH), oslog::Logger("org.olbrix.olbrix", "lv2") })
              .scan();
    return components;
}

class PluginOwnEditor : public InsertFixture {
protected:
    void SetUp() override
    {
        InsertFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_TRUE(x.isOpen());
        ASSERT_EQ(testBundle().size(), 3U);
        addA();
        chain->engage();
        run(0.5);
        dry = heardA();
        ASSERT_NEAR(dry, MixWorld::kToneLevel, 0.015);
    }
    ~PluginOwnEditor() override { PluginWindowManager::shared().closeAll(); }

    static AudioUnitDescriptor descriptor(const char* uri)
    {
        for (const auto& d : AudioUnitCatalog::installedEffects()) {
            if (d.id == QString::fromUtf8(uri))
                return d;
        }
        throw std::runtime_error("test plug-in not in the catalogue");
    }
    double heardA() const { return world.toneAt(world.speakers, MixWorld::kFrequencyA, 0.25); }
    double heardDecibels() const { return decibels(heardA() / dry); }

    PluginEditorWindow* open(const QUuid& slot)
    {
        chain->openEditor(slot, "main");
        dispatch::pumpMainUntil([&] { return windows.editors.window(slot) != nullptr; });
        return windows.editors.window(slot);
    }
    // Runs the main loop (so the editors' idle work) until `condition` holds.
    bool until(const std::function<bool()>& condition)
    {
        return dispatch::pumpMainUntil(condition, std::chrono::seconds(10));
    }
    std::optional<std::string> heardByEditor(std::uintptr_t window, const char* property)
    {
        return x.property(window, property);
    }

    au::ComponentManager::Registration bundle { au::ComponentManager::shared().addSource(
        [] { return testBundle(); }) };
    EditorWindowPresenter windows;
    X11Probe x;
    double dry = 0;
};

TEST_F(PluginOwnEditor, AnX11EditorIsEmbeddedAndItsControlIsHeardAndKeptByAPreset)
{
    const QUuid slot = load(descriptor(kGain));
    ASSERT_FALSE(slot.isNull()) << chain->statusLine().toStdString();
    auto* window = open(slot);
    ASSERT_TRUE(window);
    auto* native = window->nativeEditor();
    ASSERT_TRUE(native) << "the plug-in's own editor, not the generic one";
    EXPECT_FALSE(native->isExternal());
    EXPECT_TRUE(window->isVisible());
    const std::uintptr_t editor = native->editorWindow();
    EXPECT_EQ(x.parentOf(editor), std::uintptr_t(native->winId())) << "embedded in the native child";

    // It heard every control's value once made, and hears a change made elsewhere.
    EXPECT_TRUE(until([&] { return x.property(editor, "OLBRIX_GAIN") == "0.000"; }));
    setParameter(slot, 2, -6.0F);
    EXPECT_TRUE(until([&] { return x.property(editor, "OLBRIX_GAIN") == "-6.000"; }));
    // Its meter output reaches it as the plug-in reports it.
    run(0.5);
    EXPECT_TRUE(until([&] {
        const auto level = x.property(editor, "OLBRIX_LEVEL");
        return level && std::stof(*level) > 0.1F;
    }));

    // A click at 200 of 320 px moves the gain to -60 + 72 × 200 / 320 = -15 dB.
    x.click(editor, 200, 100, 1);
    EXPECT_TRUE(until([&] {
        return chain->loadedUnit(slot, "main")->parameterTree().parameter(au::ParameterAddress(2))->value()
            == -15.0F;
    }));
    run(0.5);
    EXPECT_NEAR(heardDecibels(), -15.0, 0.1);

    chain->savePreset("Editor");
    EXPECT_EQ(chain->statusLine(), "Saved chain 'Editor'.");
    setParameter(slot, 2, 0.0F);
    run(0.5);
    EXPECT_NEAR(heardDecibels(), 0.0, 0.1);

    chain->loadPreset("Editor");
    EXPECT_EQ(windows.editors.windowCount(), 0U) << "a recall closes the editor first";
    EXPECT_FALSE(x.parentOf(editor)) << "and the editor's window with it";
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Recalled 'Editor' — 1 insert(s).");
    run(0.5);
    EXPECT_NEAR(heardDecibels(), -15.0, 0.1);
}

TEST_F(PluginOwnEditor, AnAtomMessageFromTheEditorReachesThePlugInAndItsAnswerTheEditor)
{
    const QUuid slot = load(descriptor(kGain));
    auto* window = open(slot);
    ASSERT_TRUE(window && window->nativeEditor());
    const std::uintptr_t editor = window->nativeEditor()->editorWindow();
    x.click(editor, 10, 10, 4); // the editor sends 42 on "control"; the plug-in echoes it on "notify"
    EXPECT_TRUE(until([&] {
        run(0.25);
        return x.property(editor, "OLBRIX_ECHO") == "42";
    }));
}

TEST_F(PluginOwnEditor, TheWindowTakesTheEditorsSizeBoundsAndRequestsAndTellsItsOwnSize)
{
    const QUuid slot = load(descriptor(kGain));
    auto* window = open(slot);
    ASSERT_TRUE(window && window->nativeEditor());
    auto* native = window->nativeEditor();
    const std::uintptr_t editor = native->editorWindow();
    // Asked for while it was being made.
    EXPECT_EQ(native->size(), QSize(320, 240));
    EXPECT_EQ(window->size(), QSize(320, 240));
    EXPECT_EQ(native->minimumSize(), QSize(200, 150));
    EXPECT_EQ(native->maximumSize(), QSize(600, 400));

    x.click(editor, 10, 10, 3); // asks for 400 × 300
    EXPECT_TRUE(until([&] { return window->size() == QSize(400, 300); }));
    EXPECT_EQ(native->size(), QSize(400, 300));

    window->resize(500, 350);
    EXPECT_TRUE(until([&] { return x.property(editor, "OLBRIX_SIZE") == "500x350"; }));
    window->resize(900, 900);
    EXPECT_TRUE(until([&] { return x.property(editor, "OLBRIX_SIZE") == "600x400"; }))
        << "never beyond the editor's maximum";
}

TEST_F(PluginOwnEditor, OpeningAgainRaisesAndRemovingTheSlotClosesTheEditorFirst)
{
    const QUuid slot = load(descriptor(kGain));
    auto* window = open(slot);
    ASSERT_TRUE(window && window->nativeEditor());
    const std::uintptr_t editor = window->nativeEditor()->editorWindow();

    chain->openEditor(slot, "main");
    dispatch::drainMain();
    EXPECT_EQ(windows.raised, 1);
    EXPECT_EQ(windows.editors.windowCount(), 1U);

    chain->removeSlot(slot, "main");
    EXPECT_EQ(windows.editors.windowCount(), 0U);
    EXPECT_FALSE(x.parentOf(editor)) << "the editor is gone with its slot";
}

TEST_F(PluginOwnEditor, AnEditorThatAsksToCloseClosesTheSlotsWindow)
{
    const QUuid slot = load(descriptor(kGain));
    auto* window = open(slot);
    ASSERT_TRUE(window && window->nativeEditor());
    x.click(window->nativeEditor()->editorWindow(), 10, 10, 2);
    EXPECT_TRUE(until([&] { return !PluginWindowManager::shared().hasWindow(slot); }));
    EXPECT_EQ(windows.editors.windowCount(), 0U);
}

TEST_F(PluginOwnEditor, AnEditorWhosePlugInIsStartedAnewCloses)
{
    // The editor was given the plug-in's instance (instance-access); a new rate makes new ones.
    const QUuid slot = load(descriptor(kGain));
    auto* window = open(slot);
    ASSERT_TRUE(window && window->nativeEditor());
    chain->loadedUnit(slot, "main")->prepare(44100, 2, 4096);
    EXPECT_TRUE(until([&] { return !PluginWindowManager::shared().hasWindow(slot); }));
    EXPECT_EQ(windows.editors.windowCount(), 0U);
}

TEST_F(PluginOwnEditor, AnExternalEditorOpensAndClosesWithItsSlot)
{
    const QUuid slot = load(descriptor(kGainExternal));
    auto* window = open(slot);
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->nativeEditor());
    EXPECT_TRUE(window->nativeEditor()->isExternal());
    EXPECT_FALSE(window->isVisible()) << "the editor's own window stands for the slot's";
    std::optional<std::uintptr_t> external;
    ASSERT_TRUE(until([&] { return (external = x.mappedWindowNamed(kExternalTitle)).has_value(); }));

    // Its control reaches the sound.
    x.click(*external, 150, 100, 1); // -60 + 72 × 150 / 300 = -24 dB
    EXPECT_TRUE(until([&] {
        return chain->loadedUnit(slot, "main")->parameterTree().parameter(au::ParameterAddress(2))->value()
            == -24.0F;
    }));
    run(0.5);
    EXPECT_NEAR(heardDecibels(), -24.0, 0.1);

    // Closed by the user: the slot's entry goes.
    x.askToClose(*external);
    EXPECT_TRUE(until([&] { return !PluginWindowManager::shared().hasWindow(slot); }));
    EXPECT_FALSE(x.mappedWindowNamed(kExternalTitle));

    // Opened again, and closed with the slot's entry.
    ASSERT_TRUE(open(slot));
    EXPECT_TRUE(until([&] { return x.mappedWindowNamed(kExternalTitle).has_value(); }));
    PluginWindowManager::shared().close(slot);
    EXPECT_EQ(windows.editors.windowCount(), 0U);
    EXPECT_FALSE(x.mappedWindowNamed(kExternalTitle));

    ASSERT_TRUE(open(slot));
    EXPECT_TRUE(until([&] { return x.mappedWindowNamed(kExternalTitle).has_value(); }));
    PluginWindowManager::shared().closeAll();
    EXPECT_FALSE(x.mappedWindowNamed(kExternalTitle));
}

TEST_F(PluginOwnEditor, APlugInWithAGtkEditorGetsTheGenericEditorAndTheReasonIsLoggedOnce)
{
    oslog::LogCapture log("lv2");
    const QUuid slot = load(descriptor(kGainGtk));
    auto* window = open(slot);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->nativeEditor());
    EXPECT_TRUE(dynamic_cast<GenericPluginEditor*>(window->editor()));
    PluginWindowManager::shared().close(slot);
    ASSERT_TRUE(open(slot));

    const std::string line
        = "generic editor for Test Gain Gtk <urn:olbrix:test:gain-gtk>: its editor is a Gtk "
          "editor, which cannot be shown in a Qt 6 window";
    const auto messages = log.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), line), 1) << "once for the run";
}

} // namespace
} // namespace olbrix::test
