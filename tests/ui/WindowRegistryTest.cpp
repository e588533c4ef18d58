/*
 * Drives a window registry through opening, closing, reopening, quitting and failing, and checks
 * which widget it hands back at each point. Most tests share a fixture that registers a counting
 * label factory for each described id, so the counts tell a reused window from a rebuilt one.
 * Widgets that closing may delete are held in QPointer, and the tests flush deferred deletions
 * before they look at them. Tests that need their own factories, or none, make a bare registry
 * instead.
 */
#include "ui/shell/WindowRegistry.h"

#include "support/BoundedLoop.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

// Each test gets a new registry with a factory for every described id. No window exists until a
// test opens one.
class WindowRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const WindowDescription& desc : kWindowDescriptions) {
            const QString id = QString::fromUtf8(desc.id);
            // The id is captured by value because the factory runs later, in open(), when this
            // loop's local is gone.
            registry.setFactory(id, [this, id] {
                // operator[] inserts a zero for a new id, so the first build leaves 1 and a
                // rebuild 2.
                ++built[id];
                // The label's text is its id, which lets a test tell an untouched new widget from
                // one it edited.
                return new QLabel(id);
            });
        }
    }

    WindowRegistry registry;
    // Read it with value(), which gives 0 for an id that was never built and inserts nothing.
    QHash<QString, int> built;
};

TEST_F(WindowRegistryTest, EachWindowHasItsTitleAndDefaultSize)
{
    struct Case {
        const char* id;
        const char* title;
        QSize size;
        QSize minimum;
    };
    const Case cases[] = {
        { "main", "OLBRIX", { 1280, 800 }, { 960, 620 } },
        { "probe", "V1 Erede", { 520, 420 }, { 0, 0 } },
        { "capture", "Capture", { 480, 380 }, { 0, 0 } },
        { "plugins", "Plugins", { 560, 520 }, { 0, 0 } },
        { "pianoroll", "Piano Roll", { 900, 560 }, { 0, 0 } },
    };
    // Fails when a window description is added or removed without a row here; the loop below
    // visits just these rows.
    ASSERT_EQ(std::size(cases), kWindowDescriptions.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        QWidget* w = registry.open(QString::fromUtf8(c.id));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isWindow());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(w->size(), c.size);
        EXPECT_EQ(w->minimumSize(), c.minimum);
        EXPECT_EQ(registry.window(QString::fromUtf8(c.id)), w);
    }
}

TEST_F(WindowRegistryTest, OpeningAnOpenIdRaisesTheSameWindow)
{
    QWidget* first = registry.open(QStringLiteral("capture"));
    // Minimised first, so that the second open has to restore the window and not merely return it.
    first->showMinimized();
    QWidget* again = registry.open(QStringLiteral("capture"));
    EXPECT_EQ(again, first);
    EXPECT_EQ(built.value(QStringLiteral("capture")), 1);
    EXPECT_TRUE(again->isVisible());
    EXPECT_FALSE(again->isMinimized());
}

TEST_F(WindowRegistryTest, AClosedWindowIsBuiltFreshNextTime)
{
    QPointer<QWidget> first = registry.open(QStringLiteral("probe"));
    // The cast holds because the fixture's factories make QLabels. The edit marks this instance: a
    // fresh build shows "probe" again.
    static_cast<QLabel*>(first.data())->setText(QStringLiteral("edited"));
    first->close();
    // A deleteLater() takes effect when its DeferredDelete event is delivered. No event loop runs
    // here, so it is delivered by hand, and only then can the QPointer read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(registry.window(QStringLiteral("probe")), nullptr);

    QWidget* second = registry.open(QStringLiteral("probe"));
    EXPECT_EQ(built.value(QStringLiteral("probe")), 2);
    EXPECT_EQ(static_cast<QLabel*>(second)->text(), QStringLiteral("probe"));
}

// The Plugins window is kept: closed, it is hidden, and opened again it is the same window, shown.
TEST_F(WindowRegistryTest, AKeptWindowClosedIsShownAgainNotBuiltAgain)
{
    QPointer<QWidget> first = registry.open(QStringLiteral("plugins"));
    first->close();
    // Without this flush the next check would pass even if the close had posted a deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(first->isVisible());
    QWidget* again = registry.open(QStringLiteral("plugins"));
    EXPECT_EQ(again, first.data());
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(built.value(QStringLiteral("plugins")), 1);
}

// Closed, a kept window still answers its close, and keeps its native window when it agrees.
TEST(WindowRegistryKeptTest, AKeptWindowAnswersItsCloseAndKeepsItsNativeWindow)
{
    // A label that counts its close events and accepts or refuses them, as told at construction.
    class Answering final : public QLabel {
    public:
        explicit Answering(bool agrees)
            : m_agrees(agrees)
        {
        }
        int asked = 0;

    protected:
        void closeEvent(QCloseEvent* event) override
        {
            ++asked;
            // QWidget::close() hides the widget only if the event is still accepted when this
            // handler returns.
            event->setAccepted(m_agrees);
        }

    private:
        bool m_agrees;
    };
    for (const bool agrees : { true, false }) {
        SCOPED_TRACE(agrees ? "agrees" : "refuses");
        WindowRegistry registry;
        Answering* built = nullptr;
        // The factory captures this iteration's locals by reference, so the registry must not call
        // it after the iteration ends.
        registry.setFactory(QStringLiteral("plugins"), [&] { return built = new Answering(agrees); });
        QWidget* window = registry.open(QStringLiteral("plugins"));
        ASSERT_EQ(window, built);
        window->close();
        EXPECT_EQ(built->asked, 1);
        EXPECT_EQ(window->isVisible(), !agrees);
        ASSERT_NE(window->windowHandle(), nullptr);
        // QWindow::handle() is the platform window. It is still there whether the close was
        // accepted or refused.
        EXPECT_NE(window->windowHandle()->handle(), nullptr);
        EXPECT_EQ(registry.open(QStringLiteral("plugins")), window);
        EXPECT_TRUE(window->isVisible());
    }
}

// A quit asks every shown window to close and stops at the first that declines, leaving the rest
// shown: a kept window must close for good then, as any other.
TEST_F(WindowRegistryTest, AQuitEndsTheLoopWithAKeptWindowShown)
{
    // Closed, the main window here is deleted.
    const QPointer<QWidget> main = registry.open(QStringLiteral("main"));
    QWidget* kept = registry.open(QStringLiteral("plugins"));
    // quit() has no effect before the loop runs, so it is queued for the loop's first pass.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    // A refused quit leaves the loop running.
    EXPECT_EQ(test::execBounded(std::chrono::seconds(10)), 0);
    // The QPointer is tested first, as the widget may already be deleted when the loop returns.
    EXPECT_TRUE(!main || !main->isVisible());
    EXPECT_FALSE(kept->isVisible());
    ASSERT_NE(kept->windowHandle(), nullptr);
    // Unlike after an ordinary close, the platform window is gone while the QWidget lives on.
    EXPECT_EQ(kept->windowHandle()->handle(), nullptr);

    // Opened again after a quit that did not end the program (as in this test), it is the same.
    EXPECT_EQ(registry.open(QStringLiteral("plugins")), kept);
    EXPECT_EQ(built.value(QStringLiteral("plugins")), 1);
}

TEST_F(WindowRegistryTest, OnlyTheOpenedIdGetsAWindow)
{
    registry.open(QStringLiteral("main"));
    // Asking for a window does not build it: the lookup gives null and the count stays 0.
    EXPECT_EQ(registry.window(QStringLiteral("plugins")), nullptr);
    EXPECT_EQ(built.value(QStringLiteral("plugins")), 0);
}

TEST(WindowRegistryErrorsTest, UnknownIdsMissingFactoriesAndFailedBuildsAreErrors)
{
    WindowRegistry registry;
    // Runs the action and gives the error's text, or a null string when nothing is thrown, so a
    // missing error fails the comparison. Exceptions of another type pass through.
    const auto description = [&](const std::function<void()>& action) {
        try {
            action();
        } catch (const WindowRegistryError& e) {
            return e.description();
        }
        return QString();
    };
    // Ids are case-sensitive: "main" exists, "Main" does not.
    EXPECT_EQ(description([&] { registry.open(QStringLiteral("Main")); }),
        QStringLiteral("There is no window \"Main\"."));
    // An unknown id is refused when its factory is set, before any open.
    EXPECT_EQ(description([&] { registry.setFactory(QStringLiteral("tray"), [] { return new QWidget; }); }),
        QStringLiteral("There is no window \"tray\"."));
    EXPECT_EQ(description([&] { registry.open(QStringLiteral("capture")); }),
        QStringLiteral("The window \"capture\" has no content."));
    // This factory exists but yields null, which is reported differently from having no factory at
    // all.
    registry.setFactory(QStringLiteral("capture"), [] { return nullptr; });
    EXPECT_EQ(description([&] { registry.open(QStringLiteral("capture")); }),
        QStringLiteral("The window \"capture\" could not be built."));
    // A failed build leaves no entry behind for the id.
    EXPECT_EQ(registry.window(QStringLiteral("capture")), nullptr);
}

} // namespace
} // namespace olbrix
