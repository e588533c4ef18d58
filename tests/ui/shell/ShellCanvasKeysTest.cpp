#include "ShellFixture.h"
#include "app/shell/ViewStyleSettings.h"
#include "ui/Settle.h"
#include "ui/canvas/TivaneCanvasView.h"
#include "ui/canvas/board/TivaneCanvasBoard.h"
#include "ui/canvas/inspector/TivaneCanvasInspector.h"
#include "ui/widgets/PluginPickerSheet.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace olbrix {
namespace {

// The canvas's keys as a user meets them in the running application: nothing is focused by
// hand, every key goes to whatever the application gave the focus to.
class ShellCanvasKeys : public test::ShellFixture {
protected:
    void SetUp() override
    {
        start();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        settle();
    }

    static void settle()
    {
        test::settleEvents();
        QApplication::processEvents();
    }

    TivaneCanvasView* canvas() { return qobject_cast<TivaneCanvasView*>(window().detail()); }

    void type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target) << "nothing has the focus";
        QTest::keyClick(target, Qt::Key(key), modifiers);
        settle();
    }

    // Runs the one window action bound to `keys`, as the key would.
    void command(const QKeySequence& keys)
    {
        for (QAction* action : window().findChildren<QAction*>())
            if (action->shortcut() == keys && action->isEnabled()) {
                action->trigger();
                settle();
                return;
            }
        FAIL() << keys.toString().toStdString();
    }

    // Space turns the mix on and off again.
    void expectSpaceEngages(const char* when)
    {
        SCOPED_TRACE(when);
        ASSERT_TRUE(canvas());
        auto& chain = shell->model().chain();
        ASSERT_FALSE(chain.isEngaged());
        type(Qt::Key_Space);
        EXPECT_TRUE(chain.isEngaged());
        type(Qt::Key_Space);
        EXPECT_FALSE(chain.isEngaged());
    }
};

TEST_F(ShellCanvasKeys, TheCanvasHasTheKeysAtLaunchAfterASwitchAndAfterAFlip)
{
    ASSERT_EQ(window().shownStyle(), ViewStyle::canvas);
    expectSpaceEngages("at launch");
    const int tidied = canvas()->state().fitToken;
    type(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(canvas()->state().fitToken, tidied + 1);

    shell->styles().setCurrentStyle(ViewStyle::console);
    settle();
    shell->styles().setCurrentStyle(ViewStyle::canvas);
    settle();
    expectSpaceEngages("after a style switch");

    command(QKeySequence(Qt::CTRL | Qt::Key_Backslash));
    ASSERT_NE(window().shownStyle(), ViewStyle::canvas);
    command(QKeySequence(Qt::CTRL | Qt::Key_Backslash));
    ASSERT_EQ(window().shownStyle(), ViewStyle::canvas);
    expectSpaceEngages("after a flip there and back");
}

TEST_F(ShellCanvasKeys, ATextFieldAndThePickerKeepTheirKeys)
{
    auto& chain = shell->model().chain();
    chain.addSend();
    const QString send = chain.destinations().back().id;
    TivaneCanvasView* v = canvas();
    ASSERT_TRUE(v);
    v->setSelectedID("bus." + send);
    v->renderNow();
    settle();

    // The send's NAME field: typed keys are its own, and so are Ctrl+T and Ctrl+R.
    auto* field = v->inspector()->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    const int tidied = v->state().fitToken;
    type(Qt::Key_Space);
    type(Qt::Key_Backspace);
    type(Qt::Key_Delete);
    type(Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(chain.isEngaged());
    EXPECT_EQ(chain.destinations().size(), 2u);
    EXPECT_EQ(v->state().fitToken, tidied);

    // The picker: its keys are its own; once it closes, the board has them again.
    v->board()->setFocus();
    v->requestPlugin(MasterChainController::mainID);
    settle();
    PluginPickerSheet* sheet = v->pluginSheet();
    ASSERT_TRUE(sheet);
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    type(Qt::Key_Space);
    type(Qt::Key_Delete);
    EXPECT_FALSE(chain.isEngaged());
    EXPECT_EQ(chain.destinations().size(), 2u);
    type(Qt::Key_Escape);
    EXPECT_FALSE(v->pluginSheet());
    // The desktop gives the main window back its activation.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    EXPECT_EQ(QApplication::focusWidget(), v->board());
    expectSpaceEngages("after the picker closed");
}

} // namespace
} // namespace olbrix
