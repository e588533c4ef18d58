#include "app/plugins/PluginScans.h"

#include "audio/AudioUnitCatalog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace olbrix {

namespace {

QThreadPool& pool()
{
    // Owned by the application, which waits for it as it goes; by then the scan was told to stop.
    static QPointer<QThreadPool> made;
    if (!made) {
        made = new QThreadPool(QCoreApplication::instance());
        made->setObjectName(QStringLiteral("plug-in scans"));
        made->setMaxThreadCount(1);
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, made,
            [] { AudioUnitCatalog::stopScans(); });
    }
    return *made;
}

} // namespace

void PluginScans::run(std::function<void()> task)
{
    pool().start(std::move(task));
}

bool PluginScans::waitForDone(std::chrono::milliseconds timeout)
{
    return pool().waitForDone(int(timeout.count()));
}

void PluginScans::warmUp()
{
    run([] { AudioUnitCatalog::installedEffects(); });
}

} // namespace olbrix
