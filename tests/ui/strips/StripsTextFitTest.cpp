#include "StripsFixture.h"
#include "TextFit.h"
#include "platform/au/BuiltInEffects.h"

namespace olbrix::test {
namespace {

// The strips as the main window holds them at its default (1280 × 800) and minimum (960 × 620)
// sizes, less the menu bar, the toolbar and the sidebar.
const QSize kSizes[] = { { 1060, 740 }, { 740, 560 } };

using StripsTextFit = StripsFixture;

// Every page of the inspector (a source's, Main's, a send's) and every strip lays out its texts
// whole.
TEST_F(StripsTextFit, EveryPageAndStripShowsItsTextsWhole)
{
    const QString a = addA();
    chain().addSend();
    const QString send = chain().destinations().back().id;
    chain().toggleRoute(a, send);
    chain().setOutputs({ QString::fromStdString(MixWorld::usbUID) }, send);
    load(installed(au::kSubtypeTrim));
    for (const QSize size : kSizes) {
        auto& v = show({}, size);
        for (const auto& focus : { TivaneStripsID::source(a), TivaneStripsID::destination("main"),
                 TivaneStripsID::destination(send) }) {
            v.setStripFocus(focus);
            drawn();
            const auto cuts = cutTexts(v);
            EXPECT_TRUE(cuts.empty())
                << size.width() << "x" << size.height() << ", " << focus.id.toStdString() << ":\n"
                << describe(cuts);
        }
    }
}

} // namespace
} // namespace olbrix::test
