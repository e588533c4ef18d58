#include "RoutingFixture.h"
#include "TextFit.h"

namespace olbrix::test {
namespace {

// The diagram as the main window holds it at its default (1280 × 800) and minimum (960 × 620)
// sizes, less the menu bar, the toolbar and the sidebar.
const QSize kSizes[] = { { 1060, 740 }, { 740, 560 } };

using RoutingTextFit = RoutingFixture;

// Every inspector page (a source, Main, a send, a device, an application not in the mix yet)
// lays out its texts whole, and so does the toolbar, the status bar and the stage's controls.
TEST_F(RoutingTextFit, EveryInspectorPageShowsItsTextsWhole)
{
    auto& chain = model.chain();
    chain.addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
    const QString a = appID(model.world.appA);
    chain.addSend();
    const QString send = chain.destinations().back().id;
    chain.toggleRoute(a, send);
    const QString usb = QString::fromStdString(MixWorld::usbUID);
    chain.setOutputs({ usb }, send);
    const RoutingCanvasFocus pages[]
        = { RoutingCanvasFocus::source(a), RoutingCanvasFocus::mix("main"), RoutingCanvasFocus::mix(send),
              RoutingCanvasFocus::device(usb), RoutingCanvasFocus::pendingApp(model.world.appB) };
    for (const QSize size : kSizes) {
        auto& v = show({}, size);
        for (const auto& page : pages) {
            v.setFocusTo(page);
            drawn();
            const auto cuts = cutTexts(v);
            EXPECT_TRUE(cuts.empty()) << size.width() << "x" << size.height() << ", page " << int(page.kind)
                                      << " " << page.text.toStdString() << ":\n"
                                      << describe(cuts);
        }
    }
}

} // namespace
} // namespace olbrix::test
