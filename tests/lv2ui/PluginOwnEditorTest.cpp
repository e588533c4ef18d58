// Installed plug-ins' own editors in the slot's editor window, on a private X server: the test
// gain built here (its X11 editor and a small one without size bounds, both shown from the editor
// host program, an X11 one that needs the plug-in's instance and so is embedded in OLBRIX's own
// process, an external one, a Gtk 2 one shown from the editor host program and a Gtk one that needs
// the plug-in's instance), in Main's chain, app A's 1 kHz tone heard at the speakers in virtual time.
#include "X11Probe.h"
#include "platform/au/ComponentManager.h"
#include "platform/au/lv2/Lv2EditorProcess.h"
#include "platform/au/lv2/Lv2Source.h"
#include "platform/oslog/LogCapture.h"
#include "support/EditorWindowPresenter.h"
#include "support/InsertFixture.h"
#include "ui/plugins/GenericPluginEditor.h"
#include "ui/plugins/HostedPluginEditor.h"
#include "ui/plugins/NativePluginEditor.h"
#include "ui/plugins/PluginEditorWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace olbrix::test {
namespace {

// Each test loads a plug-in from the test bundle into a chain slot, opens its editor and checks
// three places: the X server's window tree, text properties the editor writes on its windows, and
// the level heard at the speakers. The fixture registers the bundle, starts the chain and measures
// the untreated tone, which later decibel readings are compared with. Nothing moves by itself: the
// main loop has to be pumped for editors and windows, and the audio world has to be run for sound
// and for messages through the plug-in. A derived fixture adds what the Gtk editor needs, and one
// test forks a process to check that an editor host dies with its parent.
constexpr const char* kGain = "urn:olbrix:test:gain";
constexpr const char* kGainExternal = "urn:olbrix:test:gain-external";
constexpr const char* kGainGtk = "urn:olbrix:test:gain-gtk";
constexpr const char* kGainGtkInstance = "urn:olbrix:test:gain-gtk-instance";
constexpr const char* kGainInstance = "urn:olbrix:test:gain-instance";
constexpr const char* kGainSmall = "urn:olbrix:test:gain-small";
constexpr const char* kExternalTitle = "OLBRIX test external editor";

// The bundle is scanned on the first call and the result kept for the process, so all tests share
// the same components and later calls cost nothing.
const std::vector<au::Component>& testBundle()
{
    static const auto components
        = au::lv2::Source({ std::string(OLBRIX_TEST_LV2_PATH), oslog::Logger("org.olbrix.olbrix", "lv2") })
              .scan();
    return components;
}

// Common ground for the editor tests: the bundle's registration, the editor windows, a probe on
// the X server and the reference level. Tests open editors through it and wait with a time limit
// instead of sleeping.
class PluginOwnEditor : public InsertFixture {
protected:
    void SetUp() override
    {
        InsertFixture::SetUp();
        // The tests compare real X window ids and parents, so another Qt platform would make them
        // meaningless. The fatal assertion stops here.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_TRUE(x.isOpen());
        ASSERT_EQ(testBundle().size(), 6U);
        // Points OLBRIX at the editor host built for the tests. It has to be set before an editor
        // is opened, and the destructor removes it again.
        setenv("OLBRIX_EDITOR_HOST", OLBRIX_TEST_EDITOR_HOST, 1);
        addA();
        chain->engage();
        run(0.5);
        // Measured while the chain has no inserts, so it is the 0 dB reference for
        // heardDecibels(). The check after it catches a silent or wrong tone before it can spoil
        // the later ratios.
        dry = heardA();
        ASSERT_NEAR(dry, MixWorld::kToneLevel, 0.015);
    }
    // The body runs before any member is destroyed, so the editors close while the presenter, the
    // X probe and the bundle's registration still exist.
    ~PluginOwnEditor() override
    {
        PluginWindowManager::shared().closeAll();
        unsetenv("OLBRIX_EDITOR_HOST");
    }

    // Looks the plug-in up by its URI, which serves as the catalogue id. A missing one throws, so
    // a test cannot go on with an empty descriptor.
    static AudioUnitDescriptor descriptor(const char* uri)
    {
        for (const auto& d : AudioUnitCatalog::installedEffects()) {
            if (d.id == QString::fromUtf8(uri))
                return d;
        }
        throw std::runtime_error("test plug-in not in the catalogue");
    }
    double heardA() const { return world.toneAt(world.speakers, MixWorld::kFrequencyA, 0.25); }
    // Relative to the untreated tone: a plug-in at 0 dB reads 0 and one at -15 dB reads -15,
    // whatever the tone's absolute level.
    double heardDecibels() const { return decibels(heardA() / dry); }

    // Opening may finish later on the main loop, so this pumps until the window is registered. The
    // result is null if it never appeared, which callers have to check.
    PluginEditorWindow* open(const QUuid& slot)
    {
        chain->openEditor(slot, "main");
        dispatch::pumpMainUntil([&] { return windows.editors.window(slot) != nullptr; });
        return windows.editors.window(slot);
    }
    // Runs the main loop (so the editors' idle work) until `condition` holds.
    bool until(const std::function<bool()>& condition)
    {
        // Ten seconds is the upper limit, not a delay: a condition that holds early ends the wait
        // early.
        return dispatch::pumpMainUntil(condition, std::chrono::seconds(10));
    }
    // Opens the slot's X11 editor, shown from the editor host, and waits until it can be drawn in
    // the slot's window: the editor's own window, made in the one the host gave it.
    std::optional<std::uintptr_t> openX11(const QUuid& slot, HostedPluginEditor*& hosted)
    {
        auto* window = open(slot);
        // Set even when the function then fails, so after an empty result the caller's pointer may
        // be null or may refer to an editor that was not drawn in time.
        hosted = window ? window->hostedEditor() : nullptr;
        if (!hosted)
            return std::nullopt;
        std::optional<std::uintptr_t> editor;
        if (!until([&] {
                // The host's window id is 0 until the host has made one, so the child is looked up
                // after that. Both steps are repeated at each poll, because the editor's own
                // window appears later still.
                editor = hosted->editorWindow() != 0 ? x.firstChild(hosted->editorWindow()) : std::nullopt;
                return editor && x.isViewable(*editor);
            }))
            return std::nullopt;
        return editor;
    }

    // Declared before the presenter and the probe, so it is built before them and destroyed after
    // them.
    au::ComponentManager::Registration bundle { au::ComponentManager::shared().addSource(
        [] { return testBundle(); }) };
    EditorWindowPresenter windows;
    X11Probe x;
    double dry = 0;
};

TEST_F(PluginOwnEditor, AnX11EditorIsShownFromTheEditorHostAndItsControlIsHeardAndKeptByAPreset)
{
    const QUuid slot = load(descriptor(kGain));
    ASSERT_FALSE(slot.isNull()) << chain->statusLine().toStdString();
    HostedPluginEditor* hosted = nullptr;
    const auto shown = openX11(slot, hosted);
    ASSERT_TRUE(shown) << "the plug-in's own editor, not the generic one";
    const std::uintptr_t editor = *shown;
    // A nonzero id that is not this process's own shows that the editor really runs in the
    // separate host program.
    EXPECT_NE(hosted->processId(), 0);
    EXPECT_NE(hosted->processId(), getpid());
    EXPECT_EQ(x.parentOf(hosted->editorWindow()), std::uintptr_t(hosted->window()->winId()))
        << "adopted into the slot's window";
    EXPECT_EQ(x.parentOf(editor), hosted->editorWindow()) << "made in the window the host gave it";

    // It heard every control's value once made, and hears a change made elsewhere.
    EXPECT_TRUE(until([&] { return x.property(editor, "OLBRIX_GAIN") == "0.000"; }));
    // Address 2 is the gain in decibels, the same parameter that the click below moves and that
    // the tests read back.
    setParameter(slot, 2, -6.0F);
    EXPECT_TRUE(until([&] { return x.property(editor, "OLBRIX_GAIN") == "-6.000"; }));
    // Its meter output reaches it as the plug-in reports it.
    run(0.5);
    EXPECT_TRUE(until([&] {
        const auto level = x.property(editor, "OLBRIX_LEVEL");
        // The property is text and may not be there yet, so it is tested before it is parsed.
        return level && std::stof(*level) > 0.1F;
    }));

    // A click at 200 of 320 px moves the gain to -60 + 72 × 200 / 320 = -15 dB.
    x.click(editor, 200, 100, 1);
    EXPECT_TRUE(until([&] {
        // An exact comparison works here because 72 × 200 / 320 is exactly 45, and -15 has an
        // exact float value.
        return chain->loadedUnit(slot, "main")->parameterTree().parameter(au::ParameterAddress(2))->value()
            == -15.0F;
    }));
    run(0.5);
    EXPECT_NEAR(heardDecibels(), -15.0, 0.1);

    chain->savePreset("Editor");
    EXPECT_EQ(chain->statusLine(), "Saved chain 'Editor'.");
    // Moves the gain away from the saved value, so that the -15 dB heard after the recall can only
    // come from the preset.
    setParameter(slot, 2, 0.0F);
    run(0.5);
    EXPECT_NEAR(heardDecibels(), 0.0, 0.1);

    chain->loadPreset("Editor");
    EXPECT_EQ(windows.editors.windowCount(), 0U) << "a recall closes the editor first";
    // A window without a parent no longer exists on the X server. The wait is needed because the
    // editor belongs to another process.
    EXPECT_TRUE(until([&] { return !x.parentOf(editor); })) << "and the editor's window with it";
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Recalled 'Editor' — 1 insert(s).");
    run(0.5);
    EXPECT_NEAR(heardDecibels(), -15.0, 0.1);
}

TEST_F(PluginOwnEditor, AnAtomMessageFromTheEditorReachesThePlugInAndItsAnswerTheEditor)
{
    const QUuid slot = load(descriptor(kGain));
    HostedPluginEditor* hosted = nullptr;
    const auto shown = openX11(slot, hosted);
    ASSERT_TRUE(shown);
    const std::uintptr_t editor = *shown;
    x.click(editor, 10, 10, 4); // the editor sends 42 on "control"; the plug-in echoes it on "notify"
    EXPECT_TRUE(until([&] {
        // Audio is run inside the condition because the plug-in reads its input port and writes
        // its answer while rendering. Pumping the main loop alone would not bring the echo back.
        run(0.25);
        return x.property(editor, "OLBRIX_ECHO") == "42";
    }));
}

TEST_F(PluginOwnEditor, TheWindowTakesTheEditorsSizeBoundsAndRequestsAndTellsItsOwnSize)
{
    const QUuid slot = load(descriptor(kGain));
    HostedPluginEditor* hosted = nullptr;
    const auto shown = openX11(slot, hosted);
    ASSERT_TRUE(shown);
    const std::uintptr_t editor = *shown;
    auto* window = windows.editors.window(slot);
    // Asked for while it was being made.
    EXPECT_EQ(hosted->size(), QSize(320, 240));
    EXPECT_EQ(window->size(), QSize(320, 240));
    EXPECT_EQ(hosted->minimumSize(), QSize(200, 150));
    EXPECT_EQ(hosted->maximumSize(), QSize(600, 400));

    x.click(editor, 10, 10, 3); // asks for 400 × 300
    EXPECT_TRUE(until([&] { return window->size() == QSize(400, 300); }));
    EXPECT_EQ(hosted->size(), QSize(400, 300));

    // Lies within the editor's bounds of 200 × 150 to 600 × 400, so it is passed on unchanged. The
    // 900 × 900 asked for next is cut to the maximum on both axes.
    window->resize(500, 350);
    EXPECT_TRUE(until([&] { return x.property(editor, "OLBRIX_SIZE") == "500x350"; }));
    window->resize(900, 900);
    EXPECT_TRUE(until([&] { return x.property(editor, "OLBRIX_SIZE") == "600x400"; }))
        << "never beyond the editor's maximum";
}

TEST_F(PluginOwnEditor, OpeningAgainRaisesAndRemovingTheSlotClosesTheEditorFirst)
{
    const QUuid slot = load(descriptor(kGain));
    HostedPluginEditor* hosted = nullptr;
    const auto shown = openX11(slot, hosted);
    ASSERT_TRUE(shown);
    const std::uintptr_t editor = *shown;

    // The second request for the same slot has to bring the existing window forward, so the raise
    // count becomes 1 and the window count stays at 1.
    chain->openEditor(slot, "main");
    dispatch::drainMain();
    EXPECT_EQ(windows.raised, 1);
    EXPECT_EQ(windows.editors.windowCount(), 1U);

    chain->removeSlot(slot, "main");
    EXPECT_EQ(windows.editors.windowCount(), 0U);
    EXPECT_TRUE(until([&] { return !x.parentOf(editor); })) << "the editor is gone with its slot";
}

TEST_F(PluginOwnEditor, AnEditorThatAsksToCloseClosesTheSlotsWindow)
{
    const QUuid slot = load(descriptor(kGain));
    HostedPluginEditor* hosted = nullptr;
    const auto shown = openX11(slot, hosted);
    ASSERT_TRUE(shown);
    // Button 2 makes this editor ask its host to close it. The request comes from another process,
    // so the window's end is waited for.
    x.click(*shown, 10, 10, 2);
    EXPECT_TRUE(until([&] { return !PluginWindowManager::shared().hasWindow(slot); }));
    EXPECT_EQ(windows.editors.windowCount(), 0U);
}

TEST_F(PluginOwnEditor, AnX11EditorThatNeedsThePlugInsInstanceIsEmbeddedAndClosesWhenItIsStartedAnew)
{
    // The editor was given the plug-in's instance (instance-access); a new rate makes new ones.
    const QUuid slot = load(descriptor(kGainInstance));
    auto* window = open(slot);
    ASSERT_TRUE(window && window->nativeEditor()) << "made in OLBRIX's own process";
    EXPECT_FALSE(window->hostedEditor());
    auto* native = window->nativeEditor();
    EXPECT_EQ(x.parentOf(native->editorWindow()), std::uintptr_t(native->winId())) << "embedded";
    EXPECT_TRUE(until([&] { return x.property(native->editorWindow(), "OLBRIX_GAIN") == "0.000"; }));
    // Changing the rate to 44100 replaces the plug-in's instances. The editor holds a pointer to
    // the old one, so it must be closed and not left open on an instance that is gone.
    chain->loadedUnit(slot, "main")->prepare(44100, 2, 4096);
    EXPECT_TRUE(until([&] { return !PluginWindowManager::shared().hasWindow(slot); }));
    EXPECT_EQ(windows.editors.windowCount(), 0U);
}

TEST_F(PluginOwnEditor, AnX11EditorThatCrashesEndsOnlyItsOwnProcessAndTheMixPlaysOn)
{
    // Under AddressSanitizer the editor's fault is its own signal, not the sanitizer's abort.
    const bool hadOptions = qEnvironmentVariableIsSet("ASAN_OPTIONS");
    const QByteArray sanitizer = qgetenv("ASAN_OPTIONS");
    // Has to come before the editor is opened, because the host process inherits the environment
    // when it starts. Options already set are kept in front of the added one.
    qputenv("ASAN_OPTIONS", sanitizer + ":handle_segv=0");
    // A guard and not plain code at the end, since a failing ASSERT returns from the test early
    // and the variable must still be put back.
    const auto restore = qScopeGuard([&] {
        if (hadOptions)
            qputenv("ASAN_OPTIONS", sanitizer);
        else
            qunsetenv("ASAN_OPTIONS");
    });
    const QUuid slot = load(descriptor(kGain));
    setParameter(slot, 2, -12.0F);
    HostedPluginEditor* hosted = nullptr;
    const auto shown = openX11(slot, hosted);
    ASSERT_TRUE(shown);
    // Button 5 makes the X11 editor crash. The signal is named in the message, so the text shows
    // that the true cause reached the window.
    x.click(*shown, 10, 10, 5);
    EXPECT_TRUE(until([&] {
        return hosted->message() == "Test Gain's editor stopped: it crashed (SIGSEGV). The plug-in plays on.";
    })) << hosted->message().toStdString();
    EXPECT_TRUE(PluginWindowManager::shared().hasWindow(slot)) << "the window stays and says so";
    run(0.5);
    EXPECT_NEAR(heardDecibels(), -12.0, 0.1) << "the mix plays on";

    auto* again = hosted->findChild<QPushButton*>("openAgain");
    ASSERT_TRUE(again && again->isVisible());
    again->click();
    std::optional<std::uintptr_t> editor;
    // A new host process makes new windows, so the editor's id is looked up afresh; the old one is
    // dead.
    ASSERT_TRUE(until([&] {
        editor = hosted->editorWindow() != 0 ? x.firstChild(hosted->editorWindow()) : std::nullopt;
        return editor.has_value();
    }));
    // The reopened editor shows the -12 dB set before the crash, so the value lives in the plug-in
    // and is sent to each new editor.
    EXPECT_TRUE(until([&] { return x.property(*editor, "OLBRIX_GAIN") == "-12.000"; }));
}

TEST_F(PluginOwnEditor, AnExternalEditorOpensAndClosesWithItsSlot)
{
    const QUuid slot = load(descriptor(kGainExternal));
    auto* window = open(slot);
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->nativeEditor());
    EXPECT_TRUE(window->nativeEditor()->isExternal());
    // An external editor brings its own top-level window. The slot's window still exists as the
    // registry's entry but must not be seen beside it.
    EXPECT_FALSE(window->isVisible()) << "the editor's own window stands for the slot's";
    std::optional<std::uintptr_t> external;
    // The id found is assigned inside the condition, so the click below goes to the very window
    // that ended the wait.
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
    // Checked without waiting: after close() returns, the external window must already be gone.
    // The same holds for closeAll() below.
    EXPECT_FALSE(x.mappedWindowNamed(kExternalTitle));

    ASSERT_TRUE(open(slot));
    EXPECT_TRUE(until([&] { return x.mappedWindowNamed(kExternalTitle).has_value(); }));
    PluginWindowManager::shared().closeAll();
    EXPECT_FALSE(x.mappedWindowNamed(kExternalTitle));
}

// Whether a process of that id still runs (a zombie has ended).
bool runs(pid_t pid)
{
    // Signal 0 sends nothing and just tests whether the process exists. Ids of 0 and below are
    // refused first, because kill() would take them as process groups, and 0 is also what an
    // editor without a process reports.
    if (pid <= 0 || kill(pid, 0) != 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The line has the form "123 (sleep) S ...". The program name may itself contain brackets or
    // spaces, so the last ")" is searched for: here it is at index 10 and the state letter at 12.
    // If the process vanished before the read, the text is empty and the answer is false.
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Adds the Gtk editor's ways of being observed and driven. Its buttons do not mean the same as the
// X11 editor's: here 2 hangs it, 3 crashes it and 5 sends a malformed atom.
class HostedEditor : public PluginOwnEditor {
protected:
    // Opens the Gtk editor and waits for its window to be adopted and drawn in the slot's.
    HostedPluginEditor* openHosted(const QUuid& slot)
    {
        auto* window = open(slot);
        if (!window || !window->hostedEditor())
            return nullptr;
        auto* hosted = window->hostedEditor();
        // The conditions are ordered: the host window must exist before its property can be read,
        // and the drawing area must be known before its visibility can be asked. After success,
        // callers may dereference area().
        if (!until(
                [&] { return hosted->editorWindow() != 0 && area(hosted) && x.isViewable(*area(hosted)); }))
            return nullptr;
        return hosted;
    }
    // The editor's drawing area, the window it notes what it hears on.
    std::optional<std::uintptr_t> area(HostedPluginEditor* hosted)
    {
        // The editor publishes the area's window id as text on its outer window. Until it has done
        // so the result is empty.
        const auto id = x.property(hosted->editorWindow(), "OLBRIX_AREA");
        return id ? std::optional<std::uintptr_t>(std::stoul(*id)) : std::nullopt;
    }
    // A press in the Gtk editor, taken at its idle.
    void press(HostedPluginEditor* hosted, int x, unsigned button)
    {
        // Written as text, for example "200 1" for a press of button 1 at 200 px. The editor
        // deletes the property once it has taken the press. The parameter x hides the probe of the
        // same name, hence this->x.
        this->x.setProperty(*area(hosted), "OLBRIX_PRESS", std::to_string(x) + " " + std::to_string(button));
    }
    // Reads the value from the loaded plug-in and not from the editor, so it shows what actually
    // arrived.
    float gain(const QUuid& slot)
    {
        return chain->loadedUnit(slot, "main")->parameterTree().parameter(au::ParameterAddress(2))->value();
    }
};

TEST_F(HostedEditor, AGtkEditorIsShownFromItsOwnProcessInTheSlotsWindowAndCarriesValuesBothWays)
{
    const QUuid slot = load(descriptor(kGainGtk));
    ASSERT_FALSE(slot.isNull()) << chain->statusLine().toStdString();
    auto* hosted = openHosted(slot);
    ASSERT_TRUE(hosted) << "the plug-in's own editor, shown";
    EXPECT_NE(hosted->processId(), 0);
    EXPECT_NE(hosted->processId(), getpid());
    EXPECT_EQ(x.parentOf(hosted->editorWindow()), std::uintptr_t(hosted->window()->winId()))
        << "adopted into the slot's window, not a top-level window of its own";
    auto* window = windows.editors.window(slot);
    EXPECT_EQ(window->minimumSize(), QSize(320, 200)) << "its Gtk size request, at least 320 × 180";
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) << "a Gtk editor grows";
    const std::uintptr_t drawn = *area(hosted);

    // It heard every value once made, and hears a change made elsewhere at its idle.
    EXPECT_TRUE(until([&] { return x.property(drawn, "OLBRIX_GAIN") == "0.000"; }));
    setParameter(slot, 2, -6.0F);
    EXPECT_TRUE(until([&] { return x.property(drawn, "OLBRIX_GAIN") == "-6.000"; }));
    run(0.5);
    EXPECT_TRUE(until([&] {
        const auto level = x.property(drawn, "OLBRIX_LEVEL");
        return level && std::stof(*level) > 0.1F;
    }));

    // The Gtk editor is laid out at the size of the place it was given.
    EXPECT_EQ(hosted->size(), QSize(320, 200));
    EXPECT_TRUE(until([&] { return x.property(drawn, "OLBRIX_SIZE") == "320x200"; }))
        << x.property(drawn, "OLBRIX_SIZE").value_or("none");
    window->resize(500, 300);
    EXPECT_TRUE(until([&] { return x.property(drawn, "OLBRIX_SIZE") == "500x300"; }))
        << x.property(drawn, "OLBRIX_SIZE").value_or("none");
    // Back to a width of 320 before the press, because the editor turns the position into a gain
    // by its current width. At 500 px the same press would give another value.
    window->resize(320, 200);
    EXPECT_TRUE(until([&] { return x.property(drawn, "OLBRIX_SIZE") == "320x200"; }));
    // A click at 200 of its 320 px: -60 + 72 × 200 / 320 = -15 dB, heard.
    press(hosted, 200, 1);
    const float expected = -15.0F;
    // Compared with a small tolerance, as the value is worked out in the editor and comes back
    // from another process.
    EXPECT_TRUE(until([&] { return std::abs(gain(slot) - expected) < 1e-4F; }));
    run(0.5);
    EXPECT_NEAR(heardDecibels(), expected, 0.1);

    // An atom to the plug-in, whose answer comes back.
    press(hosted, 10, 4);
    EXPECT_TRUE(until([&] {
        run(0.25);
        return x.property(drawn, "OLBRIX_ECHO") == "42";
    }));
}

TEST_F(HostedEditor, AnAtomClaimingMoreThanWasSentIsRefusedAndLoggedOncePerPlugIn)
{
    oslog::LogCapture log("lv2");
    const QUuid slot = load(descriptor(kGainGtk));
    auto* hosted = openHosted(slot);
    ASSERT_TRUE(hosted);
    const std::uintptr_t drawn = *area(hosted);
    press(hosted, 10, 5); // an Int atom whose header claims 64 bytes
    // The press has been taken once its property is gone. Without this wait the second press would
    // overwrite the first, and one refusal would pass for two.
    ASSERT_TRUE(until([&] { return !x.property(drawn, "OLBRIX_PRESS"); }));
    press(hosted, 10, 5);
    ASSERT_TRUE(until([&] { return !x.property(drawn, "OLBRIX_PRESS"); }));
    // Its echo shows that the refused writes did not break the connection, and that they were
    // dealt with before the log is read.
    press(hosted, 10, 4); // a sound one after them
    EXPECT_TRUE(until([&] {
        run(0.25);
        return x.property(drawn, "OLBRIX_ECHO") == "42";
    }));
    const std::string line
        = "refused a write from the editor of Test Gain Gtk <urn:olbrix:test:gain-gtk>: an atom "
          "whose header claims 64 bytes of body, but 4 were sent";
    const auto messages = log.messages();
    // Two malformed atoms were sent, so a count of 1 proves both that the refusal is logged and
    // that it is not repeated.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), line), 1) << "once per plug-in";
}

// One way for the editor's process to end, with the exact message its window must then show.
struct Ending {
    const char* name;
    // What ends it: a signal sent to its process, or a click with that button in the editor.
    int signal;
    // Used when signal is 0. The two are alternatives, and a signal takes precedence.
    unsigned button;
    const char* message;
};

TEST_F(HostedEditor, AnEditorThatDiesOrHangsIsSaidInWordsTheMixPlaysOnAndItOpensAgain)
{
    const std::vector<Ending> endings {
        { "killed", SIGKILL, 0,
            "Test Gain Gtk's editor stopped: its process was ended (SIGKILL). The plug-in plays on." },
        { "crashed", 0, 3, "Test Gain Gtk's editor stopped: it crashed (SIGSEGV). The plug-in plays on." },
        { "hung", 0, 2, "Test Gain Gtk's editor stopped answering and was closed. The plug-in plays on." },
    };
    // Under AddressSanitizer the editor's fault is its own signal, not the sanitizer's abort after
    // its report: the host program started below reads this at its start.
    const bool hadOptions = qEnvironmentVariableIsSet("ASAN_OPTIONS");
    const QByteArray sanitizer = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", sanitizer + ":handle_segv=0");
    const auto restore = qScopeGuard([&] {
        if (hadOptions)
            qputenv("ASAN_OPTIONS", sanitizer);
        else
            qunsetenv("ASAN_OPTIONS");
    });
    const QUuid slot = load(descriptor(kGainGtk));
    // Set once for all the endings. The slot is never reloaded, so hearing -12 dB each time shows
    // that the plug-in itself was not touched.
    setParameter(slot, 2, -12.0F);
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        auto* hosted = openHosted(slot);
        ASSERT_TRUE(hosted);
        // Kept now, because processId() returns 0 once the editor has ended and the old process
        // must still be looked for.
        const pid_t pid = hosted->processId();
        if (ending.signal)
            kill(pid, ending.signal);
        else
            press(hosted, 10, ending.button);
        EXPECT_TRUE(until([&] { return hosted->message() == ending.message; }))
            << hosted->message().toStdString();
        EXPECT_FALSE(runs(pid)) << "its process is gone";
        EXPECT_EQ(hosted->processId(), 0);
        EXPECT_TRUE(PluginWindowManager::shared().hasWindow(slot)) << "the window stays and says so";
        auto* again = hosted->findChild<QPushButton*>("openAgain");
        ASSERT_TRUE(again && again->isVisible());
        run(0.5);
        EXPECT_NEAR(heardDecibels(), -12.0, 0.1) << "the mix plays on";

        again->click();
        // The host window and the drawing area are new after the restart, so both are waited for
        // again before the gain is read.
        ASSERT_TRUE(until([&] { return hosted->editorWindow() != 0 && area(hosted); }));
        EXPECT_NE(hosted->processId(), pid);
        EXPECT_TRUE(until([&] { return x.property(*area(hosted), "OLBRIX_GAIN") == "-12.000"; }));
        // Ends the reopened editor, so that the next ending starts from a newly opened window.
        PluginWindowManager::shared().close(slot);
    }
}

TEST_F(HostedEditor, TheEditorsProcessEndsWithItsWindowItsSlotAndCloseAll)
{
    const QUuid slot = load(descriptor(kGainGtk));
    const std::vector<std::pair<const char*, std::function<void()>>> closings {
        { "its window closed", [&] { windows.editors.window(slot)->close(); } },
        { "the registry closes it", [&] { PluginWindowManager::shared().close(slot); } },
        { "every window closed", [&] { PluginWindowManager::shared().closeAll(); } },
    };
    for (const auto& [name, closing] : closings) {
        SCOPED_TRACE(name);
        auto* hosted = openHosted(slot);
        ASSERT_TRUE(hosted);
        const pid_t pid = hosted->processId();
        closing();
        // No waiting here: the process has to be gone by the time the closing call returns, in
        // each of the three ways. The same is asked of removing the slot below.
        EXPECT_FALSE(runs(pid));
        EXPECT_FALSE(PluginWindowManager::shared().hasWindow(slot));
    }
    auto* hosted = openHosted(slot);
    ASSERT_TRUE(hosted);
    const pid_t pid = hosted->processId();
    chain->removeSlot(slot, "main");
    EXPECT_FALSE(runs(pid)) << "removing the slot ends it";
}

TEST(EditorHostSpawn, TheEditorsProcessDoesNotOutliveAKilledOlbrix)
{
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t olbrix = fork();
    ASSERT_GE(olbrix, 0);
    if (olbrix == 0) {
        // Stands for OLBRIX: starts an editor's process, says which, and waits to be killed.
        const pid_t child = au::lv2::spawnEditorHost("/bin/sleep", { "30" }, report[1]);
        (void)!write(report[1], &child, sizeof child);
        // Stays alive until it is killed, and never returns into the test framework, where the
        // forked copy would go on running tests.
        for (;;)
            pause();
    }
    // The parent's own copy of the writing end is closed so that it cannot keep the read below
    // from seeing the end of the pipe.
    close(report[1]);
    pid_t child = 0;
    ASSERT_EQ(read(report[0], &child, sizeof child), ssize_t(sizeof child));
    close(report[0]);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(runs(child));
    kill(olbrix, SIGKILL);
    waitpid(olbrix, nullptr, 0);
    // Five seconds is well short of the 30 the sleep would last, so a process that is gone by then
    // did not just finish by itself.
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return !runs(child); }, std::chrono::seconds(5)))
        << "killed with OLBRIX";
}

TEST_F(PluginOwnEditor, AGtkEditorThatNeedsThePlugInsInstanceGetsTheGenericEditorWhichSaysWhy)
{
    oslog::LogCapture log("lv2");
    const QUuid slot = load(descriptor(kGainGtkInstance));
    auto* window = open(slot);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->hostedEditor());
    // The window opens all the same, but with the generic editor inside. The label found below is
    // where the user reads the reason.
    ASSERT_TRUE(dynamic_cast<GenericPluginEditor*>(window->editor()));
    const auto* note = window->editor()->findChild<QLabel*>("ownEditorNote");
    ASSERT_TRUE(note);
    const std::string reason
        = "its Gtk editor needs the plug-in's own instance "
          "(http://lv2plug.in/ns/ext/instance-access), which an editor in a process of its "
          "own cannot reach";
    EXPECT_EQ(
        note->text().toStdString(), "Test Gain Gtk Instance's own editor cannot be shown: " + reason + ".");
    // Opened a second time to show that the fallback happens again while its log line is not
    // written again.
    PluginWindowManager::shared().close(slot);
    ASSERT_TRUE(open(slot));
    const std::string line
        = "generic editor for Test Gain Gtk Instance <urn:olbrix:test:gain-gtk-instance>: " + reason;
    const auto messages = log.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), line), 1) << "once for the run";
}

TEST_F(PluginOwnEditor, WithoutTheEditorHostProgramAGtkEditorGivesWayToTheGenericOneWhichSaysWhy)
{
    // Replaces the path that SetUp() set, and has to do so before the editor is opened. The
    // destructor clears the variable for the next test.
    setenv("OLBRIX_EDITOR_HOST", "/nonexistent/olbrix-editor-host", 1);
    const QUuid slot = load(descriptor(kGainGtk));
    auto* window = open(slot);
    ASSERT_TRUE(window);
    // Waited for, since the window may first exist with another editor in it before the generic
    // one takes its place.
    ASSERT_TRUE(until([&] { return dynamic_cast<GenericPluginEditor*>(window->editor()) != nullptr; }));
    const auto* note = window->editor()->findChild<QLabel*>("ownEditorNote");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(),
        "Test Gain Gtk's own editor cannot be shown: OLBRIX's editor host program is missing "
        "(/nonexistent/olbrix-editor-host).");
    EXPECT_GE(window->width(), 320);
    run(0.5);
    // The missing program affects the editor alone: the plug-in still runs at its 0 dB default.
    EXPECT_NEAR(heardDecibels(), 0.0, 0.1);
}

TEST_F(PluginOwnEditor, AnEditorWithoutSizeBoundsMakesAWindowOfFixedSizeAtLeastTheMinimumContent)
{
    const QUuid slot = load(descriptor(kGainSmall));
    HostedPluginEditor* hosted = nullptr;
    ASSERT_TRUE(openX11(slot, hosted));
    auto* window = windows.editors.window(slot);
    EXPECT_EQ(hosted->size(), QSize(200, 100));
    // The editor is 200 × 100, smaller than the least content size on both axes, so the window
    // takes 320 × 180 instead.
    EXPECT_EQ(window->minimumSize(), QSize(320, 180));
    EXPECT_EQ(window->maximumSize(), QSize(320, 180)) << "an editor that cannot grow, a window that cannot";
    // The spare room is split evenly: (320 - 200) / 2 = 60 on the left and (180 - 100) / 2 = 40 at
    // the top.
    EXPECT_TRUE(until([&] { return hosted->geometry() == QRect(60, 40, 200, 100); }))
        << "in the middle of the window";
}

} // namespace
} // namespace olbrix::test
