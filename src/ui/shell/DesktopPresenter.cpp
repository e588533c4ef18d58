/*
 * Answers the controllers' requests with real windows and desktop calls. The two choosers block
 * until the user is done and report a cancel as no value, while revealing a file and asking for
 * the capture permission return without waiting: the first answers through its callback, the
 * second writes the user's choice to the audio server. Plug-in editor requests are passed on to
 * the PluginEditorPresenter owned here.
 */
#include "ui/shell/DesktopPresenter.h"

#include "core/AppIdentity.h"
#include "platform/hal/CapturePermissionSetting.h"
#include "platform/hal/Server.h"
#include "platform/workspace/Workspace.h"
#include "ui/plugins/PluginEditorPresenter.h"

#include <QFileDialog>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace olbrix {

DesktopPresenter::DesktopPresenter(workspace::Workspace& workspace)
    : m_workspace(workspace)
    , m_pluginEditors(std::make_unique<PluginEditorPresenter>())
{
}

// Defined here, where PluginEditorPresenter is complete: the unique_ptr must be able to delete it,
// and the header only declares it.
DesktopPresenter::~DesktopPresenter() = default;

std::optional<QString> DesktopPresenter::chooseFolder(const QString& startDirectory)
{
    const QString folder
        = QFileDialog::getExistingDirectory(nullptr, QString(), startDirectory, QFileDialog::ShowDirsOnly);
    // A cancelled dialog gives an empty path.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<QString> DesktopPresenter::choosePhoto()
{
    // The filter follows what Qt's image reader supports: png and jpg would give "Images (*.png
    // *.jpg)".
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    const QString filter = QStringLiteral("Images (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    const QString file = QFileDialog::getOpenFileName(
        nullptr, QStringLiteral("Pick a photo for this node"), QString(), filter);
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

void DesktopPresenter::revealFile(const QString& path, std::function<void(RevealOutcome)> done)
{
    // Holds done by copy, as the answer may come after this call has returned.
    const auto answer = [done](workspace::RevealOutcome outcome) {
        if (!done)
            return;
        switch (outcome) {
        case workspace::RevealOutcome::shown:
            return done(RevealOutcome::shown);
        case workspace::RevealOutcome::foldersOpened:
            return done(RevealOutcome::folderOpened);
        case workspace::RevealOutcome::failed:
            return done(RevealOutcome::failed);
        }
    };
    // A request the workspace does not take is answered here, so the caller still hears an
    // outcome.
    if (!m_workspace.activateFileViewerSelectingURLs({ QUrl::fromLocalFile(path) }, answer) && done)
        done(RevealOutcome::failed);
}

// A server that keeps the capture permission itself (the emulated one) is this system's audio
// server: its setting is the one there is. A server that leaves it to the system offers none,
// and nothing is shown.
void DesktopPresenter::openCapturePermissionSettings()
{
    const std::shared_ptr<hal::Server> server = hal::installedServer();
    if (!server || !server->capturePermissionSetting())
        return;
    // One box at a time: a second request brings the open one forward. The QPointer turns null
    // when WA_DeleteOnClose deletes the box, so a later request builds a new one.
    if (m_permissionDialog) {
        m_permissionDialog->raise();
        m_permissionDialog->activateWindow();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Capture permission"),
        QStringLiteral("Allow %1 to capture the audio of other applications?")
            .arg(QString::fromUtf8(kApplicationName)));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* allow = box->addButton(QStringLiteral("Allow"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Deny"), QMessageBox::RejectRole);
    // The box may stay open for long and must not keep the server alive; once the server is gone,
    // the answer is dropped.
    const std::weak_ptr<hal::Server> weakServer = server;
    QObject::connect(box, &QMessageBox::buttonClicked, box, [weakServer, allow](QAbstractButton* button) {
        if (const auto s = weakServer.lock())
            if (hal::CapturePermissionSetting* setting = s->capturePermissionSetting())
                setting->allowCapture(button == allow);
    });
    m_permissionDialog = box;
    box->show(); // never blocks
}

// The slot ID names the editor here and in the raise and close calls below.
void DesktopPresenter::showPluginEditor(const QUuid& slotID, std::shared_ptr<au::AudioUnit> unit,
    std::shared_ptr<const au::ViewFactory> editor, const QString& title, std::function<void()> onClosed)
{
    m_pluginEditors->showPluginEditor(slotID, std::move(unit), editor, title, std::move(onClosed));
}

void DesktopPresenter::raisePluginEditor(const QUuid& slotID)
{
    m_pluginEditors->raisePluginEditor(slotID);
}

void DesktopPresenter::closePluginEditor(const QUuid& slotID)
{
    m_pluginEditors->closePluginEditor(slotID);
}

} // namespace olbrix
