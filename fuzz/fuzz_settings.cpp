// The stored settings as a hand edit, another program or a broken disk may leave them: the bytes
// as the settings file, checked as the start checks it (SettingsText) and, when it passes, read
// by the application's readers of stored values — the start's migration, the view style and the
// style pair, the capture-permission record, the MIDI switch, the canvas's symbols and photos.
// Qt's reader decodes "@Variant(...)" values from the file on trust; what passed the check must
// never make it crash or blow up, and each reader must end on a value of its kind or its default.
#include "app/permissions/CapturePermission.h"
#include "app/shell/SettingsMigration.h"
#include "app/shell/SettingsText.h"
#include "app/shell/ViewStyleSettings.h"
#include "ui/canvas/looks/TivaneCanvasCustomize.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cstdint>
#include <cstdlib>

using namespace olbrix;

namespace {

bool known(ViewStyle style)
{
    return style == ViewStyle::canvas || style == ViewStyle::console || style == ViewStyle::strips
        || style == ViewStyle::routing;
}

// The settings file of the fuzzer's own, in memory where the system has a place for it. QSettings
// keeps what it read of a file for as long as the file's size and time stay, so each input is
// stamped with a time of its own.
struct Folder {
    Folder()
        : root(QDir(QStringLiteral("/dev/shm")).exists()
                ? QStringLiteral("/dev/shm/fuzz_settings-XXXXXX")
                : QDir::tempPath() + QStringLiteral("/fuzz_settings-XXXXXX"))
    {
        static int argc = 1;
        static char name[] = "fuzz_settings";
        static char* argv[] = { name, nullptr };
        static QCoreApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("OLBRIX"));
        QCoreApplication::setApplicationName(QStringLiteral("OLBRIX"));
        QDir(root.path()).mkpath(QStringLiteral("user/OLBRIX"));
        QSettings::setPath(
            QSettings::NativeFormat, QSettings::UserScope, root.filePath(QStringLiteral("user")));
        QSettings::setPath(
            QSettings::NativeFormat, QSettings::SystemScope, root.filePath(QStringLiteral("system")));
    }
    QString file() const { return root.filePath(QStringLiteral("user/OLBRIX/OLBRIX.conf")); }

    QTemporaryDir root;
    qint64 runs = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The start reads no settings file the guard refuses (SettingsFileGuard), and neither does this.
    if (SettingsText::fault(QByteArrayView(data, qsizetype(size))))
        return 0;
    static Folder folder;
    {
        QFile file(folder.file());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
        file.setFileTime(QDateTime::fromSecsSinceEpoch(++folder.runs, QTimeZone::utc()),
            QFileDevice::FileModificationTime);
    }

    // Each reader opens the settings afresh, as the application's do; the ones that read by a
    // rule of their own (the pair, the MIDI switch, the photos) share one.
    if (!known(ViewStyleSettings().currentStyle()))
        std::abort();
    const auto status = CapturePermission().status();
    if (status != CapturePermission::Status::notDetermined && status != CapturePermission::Status::authorized
        && status != CapturePermission::Status::denied)
        std::abort();
    if (const auto symbol = TivaneCanvasCustomize::symbol(QStringLiteral("main")); symbol && symbol->isNull())
        std::abort();
    QSettings settings;
    for (const char* key : { ViewStyleSettings::kPairAKey, ViewStyleSettings::kPairBKey }) {
        if (const auto style = viewStyleFromRawValue(settings.value(key).toString()); style && !known(*style))
            std::abort();
    }
    [[maybe_unused]] const bool midi = settings.value(QStringLiteral("midi.enabled"), false).toBool();
    [[maybe_unused]] const QVariant photos = settings.value(TivaneCanvasCustomize::kPhotosKey);
    const bool migrated = settings.value(QStringLiteral("product.canvas.migrated.v2"), false).toBool();
    migrateProductUI(settings);
    if (!migrated && settings.value(QStringLiteral("ui.style")).toString() != QStringLiteral("canvas"))
        std::abort();
    return 0;
}
