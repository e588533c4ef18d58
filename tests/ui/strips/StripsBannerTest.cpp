/*
 * Drives the strips page's focus banner through selections, clicks and changes in the simulated
 * audio server, and checks its text, tint and controls. A selection made through the model reaches
 * the banner directly, while a quit process or a removed device is awaited by pumping the main
 * queue. Clicks on the banner's buttons act on the chain, whose channels, outputs and status line
 * are then read back. The banner's buttons are mostly fetched anew after a change, so a test does
 * not depend on the banner keeping the same widgets.
 */
#include "StripsFixture.h"
#include "app/chain/MasterChainModels.h"
#include "platform/dispatch/MainPump.h"
#include "support/MixIds.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsFocusBanner.h"
#include "ui/strips/TivaneStripsPageWidgets.h"

namespace olbrix::test {
namespace {

using StripsBanner = StripsFixture;
using Trailing = TivaneStripsBannerContent::Trailing;

TEST_F(StripsBanner, AnApplicationIsAddedOrShownAndTurnsClosedWhenItQuits)
{
    auto& v = show({ SourceKind { SystemMixSource {} } });
    TivaneStripsFocusBanner* banner = v.banner();
    // isVisibleTo asks whether the banner would show if the page did, so the answer does not
    // depend on the page being on screen.
    EXPECT_FALSE(banner->isVisibleTo(&v)); // the system mix: no banner
    EXPECT_FALSE(banner->content());

    // Nothing is pumped between this call and the checks, so the banner has to be up to date when
    // select returns.
    model.select({ SourceKind { AppSource { model.world.appA } } });
    ASSERT_TRUE(banner->content());
    ASSERT_TRUE(banner->isVisibleTo(&v));
    ASSERT_TRUE(banner->content());
    EXPECT_EQ(banner->content()->mark, QStringLiteral("APP"));
    EXPECT_EQ(banner->content()->tint, Tivane::accent);
    EXPECT_EQ(banner->content()->name, QStringLiteral("app-a"));
    EXPECT_EQ(banner->content()->sub, QStringLiteral("app \u00B7 pid %1").arg(model.world.pidA));
    ASSERT_TRUE(banner->sourceButton());
    EXPECT_EQ(banner->sourceButton()->text(), QStringLiteral("Add to mix"));

    // The same button has two roles, decided by whether the application is in the mix: this click
    // adds the channel, and the next one moves the strip focus to it.
    banner->sourceButton()->click();
    ASSERT_EQ(chain().channels().size(), 1u);
    EXPECT_EQ(chain().channels()[0].name, QStringLiteral("app-a"));
    EXPECT_EQ(banner->sourceButton()->text(), QStringLiteral("In the mix \u2014 show strip"));
    EXPECT_EQ(v.stripFocus(), TivaneStripsID::destination(kMain)); // adding moves no focus

    banner->sourceButton()->click();
    EXPECT_EQ(v.stripFocus(), TivaneStripsID::source(appID(model.world.appA)));

    // The application stays selected while it quits. The banner must keep some content throughout,
    // since the condition reads the name on every pass, and it ends with neither a source button
    // nor toggles.
    model.world.server().quitProcess(model.world.appA);
    ASSERT_TRUE(
        dispatch::pumpMainUntil([&] { return banner->content()->name == QStringLiteral("App closed"); }));
    EXPECT_EQ(banner->content()->sub, QStringLiteral("it stopped reporting to the audio server"));
    EXPECT_EQ(banner->content()->tint, Tivane::bad);
    EXPECT_FALSE(banner->sourceButton());
    EXPECT_TRUE(banner->outputToggles().empty());
}

TEST_F(StripsBanner, DevicesAreFoundHiddenOrNotAndTurnDisconnectedWhenRemoved)
{
    auto& v = show({ SourceKind { InputDeviceSource { model.world.lineIn } } });
    TivaneStripsFocusBanner* banner = v.banner();
    ASSERT_TRUE(banner->content());
    EXPECT_EQ(banner->content()->mark, QStringLiteral("HW"));
    EXPECT_EQ(banner->content()->name, QStringLiteral("Line In"));
    EXPECT_EQ(banner->sourceButton()->text(), QStringLiteral("Add to mix"));

    auto& server = model.world.server();
    server.setDeviceHidden(model.world.headphones, true);
    // The inventory reads the flag at its next reload, which a new device brings.
    hal::DeviceDescription extra;
    extra.uid = "strips.extra";
    extra.name = "Extra";
    extra.outputStreams = { 2 };
    server.addDevice(extra);
    // The wait is for the device count, which the added device changes. The hidden flag is
    // asserted only after that, because the same reload brings it in.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return model.devices().size() == 5; }));
    ASSERT_TRUE(model.device(model.world.headphones).isHidden);
    model.select({ ChannelSelection::Output { model.world.headphones } });
    ASSERT_TRUE(banner->content());
    // A hidden output is still found: it keeps its name and its toggle, and only the tint marks it
    // as a problem.
    EXPECT_EQ(banner->content()->mark, QStringLiteral("OUT"));
    EXPECT_EQ(banner->content()->tint, Tivane::bad);
    EXPECT_EQ(banner->content()->name, QStringLiteral("Headphones"));
    EXPECT_EQ(banner->outputToggles().size(), 1u);

    // Both selections are wrapped in ChannelSelection so that the two tuples have one type, which
    // a braced list in a range-based for requires.
    for (const auto& [selection, device, mark] :
        { std::tuple { ChannelSelection { SourceKind { InputDeviceSource { model.world.lineIn } } },
              model.world.lineIn, QStringLiteral("HW") },
            std::tuple { ChannelSelection { ChannelSelection::Output { model.world.usb } }, model.world.usb,
                QStringLiteral("OUT") } }) {
        model.select(selection);
        // The first pass leaves the banner reading "Device disconnected". Without this check, the
        // second pass could meet its wait condition with that old text before its own device was
        // removed.
        ASSERT_NE(banner->content()->name, QStringLiteral("Device disconnected"));
        server.removeDevice(device);
        ASSERT_TRUE(dispatch::pumpMainUntil(
            [&] { return banner->content()->name == QStringLiteral("Device disconnected"); }));
        // The mark still tells an input from an output after the device has gone.
        EXPECT_EQ(banner->content()->mark, mark);
        EXPECT_EQ(banner->content()->sub, QStringLiteral("unplugged since the rail last drew"));
        EXPECT_FALSE(banner->sourceButton());
        EXPECT_TRUE(banner->outputToggles().empty());
    }
}

TEST_F(StripsBanner, OutputTogglesAppendRemoveAndSendTheListEvenUnchanged)
{
    const QString speakers = QString::fromStdString(MixWorld::speakersUID);
    const QString usb = QString::fromStdString(MixWorld::usbUID);
    addA();
    auto& v = show({ ChannelSelection::Output { model.world.usb } });
    TivaneStripsFocusBanner* banner = v.banner();
    ASSERT_EQ(banner->outputToggles().size(), 1u);
    // There is one toggle for each destination, so two sends take the count from one to three,
    // with Main staying first.
    chain().addSend();
    chain().addSend();
    const auto toggles = banner->outputToggles();
    ASSERT_EQ(toggles.size(), 3u);
    EXPECT_EQ(toggles[0]->text(), QStringLiteral("Main"));
    EXPECT_EQ(toggles[1]->text(), QStringLiteral("Send 1"));
    EXPECT_EQ(toggles[2]->text(), QStringLiteral("Send 2"));
    // The first "Send" is the verb and "Send 1" is the destination's name.
    EXPECT_EQ(toggles[1]->toolTip(), QStringLiteral("Send Send 1 to USB Interface"));

    toggles[0]->click(); // on: after the outputs Main has
    EXPECT_EQ(chain().destination(kMain)->outputUIDs, (QStringList { speakers, usb }));
    EXPECT_EQ(banner->outputToggles()[0]->look().fill, Tivane::accent);
    // The USB interface is listed twice on purpose: removing only the first match would leave
    // speakers and usb instead of speakers alone.
    chain().setOutputs({ usb, speakers, usb }, kMain);
    banner->outputToggles()[0]->click(); // off: every copy goes
    EXPECT_EQ(chain().destination(kMain)->outputUIDs, (QStringList { speakers }));

    // Drawn on, but the USB interface left Main meanwhile: the unchanged list is sent.
    chain().setOutputs({ speakers, usb }, kMain);
    // From here the test sets up a stale banner. The toggle has to be drawn on before the page is
    // disconnected from the chain's parts, or there would be no outdated state to click.
    chain().engage();
    ASSERT_TRUE(chain().isEngaged());
    // The banner keeps its drawing.
    for (const QObject* part : std::initializer_list<const QObject*> { &chain().sources(), &chain().outputs(),
             &chain().inserts(), &chain().run(), &chain().figures(), &chain().presets() })
        QObject::disconnect(part, nullptr, &v, nullptr);
    // With the page disconnected, this change does not redraw the toggle, which still shows Main
    // as feeding the USB interface.
    chain().setOutputs({ speakers }, kMain);
    // Adding a channel puts a known "Added" text in the status line, so a later "Main" text can
    // only come from the click.
    chain().addChannel(AppSource { model.world.appB }, QStringLiteral("app-b"));
    ASSERT_TRUE(chain().statusLine().startsWith(QStringLiteral("Added")));
    // Taking usb out of a list that holds only speakers gives the same list. The outputs cannot
    // show whether it was sent, so the status line is the evidence.
    banner->outputToggles()[0]->click();
    EXPECT_EQ(chain().destination(kMain)->outputUIDs, (QStringList { speakers }));
    EXPECT_TRUE(chain().statusLine().startsWith(QStringLiteral("Main \u2192 ")))
        << chain().statusLine().toStdString();
    chain().disengage();
}

} // namespace
} // namespace olbrix::test
