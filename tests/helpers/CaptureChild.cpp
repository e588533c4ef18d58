// A take that its test ends with a signal: the capture controller records its test tone in real
// time under the shell's quit-signal bridge, as the running application does. Says "recording" on
// standard output once half a second is in the file; after the signal's quit it says
// "done <frames> <file>" and ends with status 0.
//   capture_child <wav|caf|m4a>   (the file goes to $HOME/Music/OLBRIX)
#include "app/QuitSignalBridge.h"
#include "app/capture/CaptureController.h"
#include "app/permissions/CapturePermission.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const auto format = olbrix::CaptureController::FileFormat::fromRawValue(QString::fromLocal8Bit(argv[1]));
    if (!format)
        return 2;
    const olbrix::QuitSignalBridge bridge;
    if (!bridge.isInstalled())
        return 3;
    olbrix::CapturePermission permission;
    olbrix::CaptureController capture(permission);
    capture.setFormat(*format);
    capture.record();
    if (!capture.isRecording()) {
        std::fprintf(stderr, "%s\n", qPrintable(capture.statusLine()));
        return 3;
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (capture.elapsed() < 0.5)
            return;
        poll.stop();
        std::printf("recording\n");
        std::fflush(stdout);
    });
    poll.start(20);
    const int status = QCoreApplication::exec();
    if (capture.isRecording() || !capture.lastRecording())
        return 4;
    std::printf("done %lld %s\n", static_cast<long long>(capture.lastRecording()->framesWritten),
        qPrintable(capture.lastRecording()->url.toLocalFile()));
    std::fflush(stdout);
    return status;
}
