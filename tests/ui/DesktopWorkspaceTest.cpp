#include "ui/shell/DesktopWorkspace.h"

#include "platform/workspace/Workspace.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

// Stands in for the desktop's handlers of a URL scheme.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class DesktopWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* scheme : { "file", "https" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
        installDesktopWorkspaceHandlers(ws);
    }
    void TearDown() override
    {
        for (const char* scheme : { "file", "https" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    UrlCatcher catcher;
    workspace::Workspace ws;
};

TEST_F(DesktopWorkspaceTest, URLsGoToTheDesktop)
{
    const QUrl url(QStringLiteral("https://example.org/help"));
    EXPECT_TRUE(ws.openURL(url));
    EXPECT_EQ(catcher.urls, QList<QUrl> { url });
}

TEST_F(DesktopWorkspaceTest, RevealOpensEachFilesFolderOnce)
{
    EXPECT_TRUE(ws.activateFileViewerSelectingURLs({
        QUrl::fromLocalFile(QStringLiteral("/music/OLBRIX/OLBRIX 2026-01-01 10.00.00.wav")),
        QUrl::fromLocalFile(QStringLiteral("/music/OLBRIX/OLBRIX 2026-01-01 10.05.00.wav")),
        QUrl::fromLocalFile(QStringLiteral("/elsewhere/take.caf")),
    }));
    EXPECT_EQ(catcher.urls,
        (QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/music/OLBRIX")),
            QUrl::fromLocalFile(QStringLiteral("/elsewhere")) }));
}

} // namespace
} // namespace olbrix

#include "DesktopWorkspaceTest.moc"
