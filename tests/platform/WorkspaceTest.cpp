/*
 * Exercises the workspace's registry of running applications and the three requests it forwards:
 * activating an application, opening a URL and revealing files. Each test builds its own
 * Workspace, so no registration or handler carries over. Handlers are lambdas that record their
 * calls in locals captured by reference, which lets a test tell a request refused beforehand from
 * one the handler received. The last test uses one registry from several threads at once.
 */
#include "platform/workspace/Workspace.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using workspace::RunningApplication;
using workspace::Workspace;

RunningApplication app(qint64 pid, const char* bundle, const char* name)
{
    return { pid, QString::fromUtf8(bundle), QString::fromUtf8(name), QStringLiteral(":/icons/%1").arg(pid) };
}

TEST(WorkspaceTest, RegistryListsByProcessIdAndFiltersByBundleIdentifier)
{
    Workspace ws;
    ws.registerApplication(app(300, "org.example.player", "Player"));
    ws.registerApplication(app(100, "org.example.radio", "Radio"));
    ws.registerApplication(app(200, "org.example.player", "Player"));
    ws.registerApplication(app(100, "org.example.radio", "Radio 2")); // same pid replaces

    const auto all = ws.runningApplications();
    // Four registrations leave three entries, sorted by process id rather than by order of
    // registration.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], app(100, "org.example.radio", "Radio 2"));
    EXPECT_EQ(all[1].processIdentifier, 200);
    EXPECT_EQ(all[2].processIdentifier, 300);

    const auto players = ws.runningApplications(QStringLiteral("org.example.player"));
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].processIdentifier, 200);
    // The bundle identifier is matched with regard to case.
    EXPECT_TRUE(ws.runningApplications(QStringLiteral("org.example.PLAYER")).empty());

    ws.unregisterApplication(200);
    // Removing a process id that was never registered does nothing.
    ws.unregisterApplication(999);
    EXPECT_EQ(ws.runningApplications(QStringLiteral("org.example.player")).size(), 1u);
}

TEST(WorkspaceTest, ActivateRunsTheApplicationsHandlerOnlyWhileItRuns)
{
    Workspace ws;
    int activations = 0;
    ws.registerApplication(app(7, "org.example.a", "A"), [&] { ++activations; });
    ws.registerApplication(app(8, "org.example.b", "B")); // no handler: activation still succeeds

    EXPECT_TRUE(ws.activate(7));
    EXPECT_TRUE(ws.activate(8));
    EXPECT_EQ(activations, 1);

    ws.unregisterApplication(7);
    EXPECT_FALSE(ws.activate(7));
    EXPECT_EQ(activations, 1);
}

TEST(WorkspaceTest, ActivationHandlerMayUseTheWorkspace)
{
    Workspace ws;
    // The handler removes its own registration while it runs, so activate() must neither hold a
    // non-recursive lock across the call nor rely on the entry afterwards.
    ws.registerApplication(app(1, "org.example.a", "A"), [&] { ws.unregisterApplication(1); });
    EXPECT_TRUE(ws.activate(1));
    EXPECT_TRUE(ws.runningApplications().empty());
}

TEST(WorkspaceTest, OpenURLGoesToTheHandlerAndRefusesBadInput)
{
    Workspace ws;
    const QUrl url(QStringLiteral("https://example.org/page"));
    EXPECT_FALSE(ws.openURL(url)); // no handler

    QList<QUrl> opened;
    bool succeeds = true;
    ws.setURLHandler([&](const QUrl& u) {
        opened.append(u);
        return succeeds;
    });
    EXPECT_TRUE(ws.openURL(url));
    EXPECT_FALSE(ws.openURL(QUrl()));
    EXPECT_FALSE(ws.openURL(QUrl(QStringLiteral("http://exa mple.org:xx"), QUrl::StrictMode)));
    // The handler captured this flag by reference, so its next call reports failure, and openURL()
    // must pass that on.
    succeeds = false;
    EXPECT_FALSE(ws.openURL(url));
    // The two entries are the successful call and the failed one; the empty and the malformed URL
    // never reached the handler.
    EXPECT_EQ(opened, (QList<QUrl> { url, url }));

    // An empty function takes the handler away again.
    ws.setURLHandler({});
    EXPECT_FALSE(ws.openURL(url));
}

TEST(WorkspaceTest, RevealTakesOnlyLocalFiles)
{
    Workspace ws;
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/OLBRIX 2026-01-01 10.00.00.wav"));
    EXPECT_FALSE(ws.activateFileViewerSelectingURLs({ file })); // no handler

    QList<QList<QUrl>> revealed;
    ws.setRevealHandler([&](const QList<QUrl>& files, const Workspace::RevealDone& done) {
        revealed.append(files);
        // The callback is empty when the caller passed none, as in the last reveal below, and
        // calling an empty std::function would throw.
        if (done)
            done(workspace::RevealOutcome::foldersOpened);
        return true;
    });
    QList<workspace::RevealOutcome> outcomes;
    const auto heard = [&](workspace::RevealOutcome outcome) { outcomes.append(outcome); };
    EXPECT_TRUE(ws.activateFileViewerSelectingURLs({ file }, heard));
    EXPECT_FALSE(ws.activateFileViewerSelectingURLs({}, heard));
    // One remote URL refuses the whole list; the local file beside it is not revealed either.
    EXPECT_FALSE(
        ws.activateFileViewerSelectingURLs({ file, QUrl(QStringLiteral("https://example.org/x")) }, heard));
    EXPECT_TRUE(ws.activateFileViewerSelectingURLs({ file })); // nobody listening
    ASSERT_EQ(revealed.size(), 2);
    EXPECT_EQ(revealed.front(), QList<QUrl> { file });
    EXPECT_EQ(outcomes,
        QList<workspace::RevealOutcome> { workspace::RevealOutcome::foldersOpened }); // refused ones: never
}

TEST(WorkspaceTest, RegistryIsSafeAcrossThreads)
{
    Workspace ws;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&ws, t] {
            for (int i = 0; i < 500; ++i) {
                // Each thread has its own range, such as 2000 to 2499 for t = 2, so threads share
                // the registry but never a process id.
                const qint64 pid = t * 1000 + i;
                ws.registerApplication(app(pid, "org.example.many", "Many"));
                // Odd ones are removed again, which leaves 250 even ones per thread and 1000 in
                // all.
                if (i % 2)
                    ws.unregisterApplication(pid);
                (void)ws.runningApplications(QStringLiteral("org.example.many"));
            }
        });
    }
    for (auto& w : writers)
        w.join();
    EXPECT_EQ(ws.runningApplications().size(), 4u * 250u);
}

} // namespace
