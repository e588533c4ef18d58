/*
 * Drives the whole main window through its style shortcuts to check that the strips console is
 * made and discarded with the style, so that neither its layout nor its focus outlives a switch.
 */
#include "../shell/ShellFixture.h"
#include "app/shell/ViewStyleSettings.h"
#include "app/view/ViewModel.h"
#include "ui/strips/TivaneStripsHeader.h"
#include "ui/strips/TivaneStripsView.h"

#include <QAbstractButton>
#include <QAction>

namespace olbrix::test {
namespace {

class StripsShell : public ShellFixture {
protected:
    void SetUp() override
    {
        // Saved before start(), so that the window finds the strips on Ctrl+1 and another style on
        // Ctrl+2.
        QSettings settings;
        settings.setValue(QStringLiteral("ui.pair.a"), QStringLiteral("strips"));
        settings.setValue(QStringLiteral("ui.pair.b"), QStringLiteral("console"));
        start();
    }

    void press(const QKeySequence& keys)
    {
        // Triggers the first enabled action with this shortcut and returns; getting past the loop
        // means none matched.
        for (QAction* action : window().findChildren<QAction*>())
            if (action->shortcut() == keys && action->isEnabled())
                return action->trigger();
        FAIL() << keys.toString().toStdString();
    }
};

// The main window builds the strips console for "strips", goes dark for it, and builds a fresh
// one each time the style comes back.
TEST_F(StripsShell, TheStripsStyleIsBuiltAfreshEachTime)
{
    press(QKeySequence(QStringLiteral("Ctrl+1")));
    auto* strips = qobject_cast<TivaneStripsView*>(window().detail());
    ASSERT_TRUE(strips);
    EXPECT_TRUE(window().prefersDarkAppearance());
    strips->header()->layoutButton(TivaneStripsLayout::tiers)->click();
    EXPECT_EQ(strips->stripsLayout(), TivaneStripsLayout::tiers);

    // Speakers are Main's output, so the rebuilt view's focus on Main agrees with this selection
    // too.
    window().views().select({ ChannelSelection::Output { world.speakers } });
    press(QKeySequence(QStringLiteral("Ctrl+2")));
    EXPECT_FALSE(qobject_cast<TivaneStripsView*>(window().detail()));
    press(QKeySequence(QStringLiteral("Ctrl+1")));
    auto* again = qobject_cast<TivaneStripsView*>(window().detail());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->stripsLayout(), TivaneStripsLayout::rack);
    EXPECT_EQ(again->stripFocus(), TivaneStripsID::destination(QStringLiteral("main")));
}

} // namespace
} // namespace olbrix::test
