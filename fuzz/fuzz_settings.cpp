// The stored settings as a hand edit, another program or a broken disk may leave them: the bytes
// as the settings file, read by the application's readers of stored values — the start's
// migration, the view style and the style pair, the capture-permission record, the MIDI switch,
// the canvas's symbols and photos. Qt's reader takes "@Variant(...)" values of any type it knows
// from the file; each reader must end on a value of its own kind or its default.
#include "app/permissions/CapturePermission.h"
#include "app/shell/SettingsMigration.h"
#include "app/shell/ViewStyleSettings.h"
#include "ui/canvas/looks/TivaneCanvasCustomize.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace olbrix;

namespace {

bool known(ViewStyle style)
{
    return style == ViewStyle::canvas || style == ViewStyle::console || style == ViewStyle::strips
        || style == ViewStyle::routing;
}

// A folder of the fuzzer's own, named as the application's settings are: QSettings keeps every
// file it read, so each input gets a file of a new name.
struct Folder {
    Folder()
    {
        static int argc = 1;
        static char name[] = "fuzz_settings";
        static char* argv[] = { name, nullptr };
        static QCoreApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("OLBRIX"));
        QCoreApplication::setApplicationName(QStringLiteral("OLBRIX"));
        QSettings::setPath(
            QSettings::NativeFormat, QSettings::SystemScope, root.filePath(QStringLiteral("system")));
    }
    QTemporaryDir root;
    std::uint64_t runs = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Folder folder;
    const QString home = folder.root.filePath(QString::number(folder.runs++));
    QDir().mkpath(home + QStringLiteral("/OLBRIX"));
    {
        QFile file(home + QStringLiteral("/OLBRIX/OLBRIX.conf"));
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home);

    const ViewStyleSettings styles;
    if (!known(styles.currentStyle()) || !known(styles.pair().a()) || !known(styles.pair().b()))
        std::abort();
    const CapturePermission permission;
    const auto status = permission.status();
    if (status != CapturePermission::Status::notDetermined && status != CapturePermission::Status::authorized
        && status != CapturePermission::Status::denied)
        std::abort();
    [[maybe_unused]] const bool midi = QSettings().value(QStringLiteral("midi.enabled"), false).toBool();
    for (const QString& node : { QStringLiteral("main"), QStringLiteral("system"), QString() }) {
        if (const auto symbol = TivaneCanvasCustomize::symbol(node); symbol && symbol->isNull())
            std::abort();
        [[maybe_unused]] const auto photo = TivaneCanvasCustomize::photoURL(node);
    }
    {
        QSettings settings;
        const bool migrated = settings.value(QStringLiteral("product.canvas.migrated.v2"), false).toBool();
        migrateProductUI(settings);
        if (!migrated && settings.value(QStringLiteral("ui.style")).toString() != QStringLiteral("canvas"))
            std::abort();
    }
    if (!known(ViewStyleSettings().currentStyle()))
        std::abort();
    QDir(home).removeRecursively();
    return 0;
}
