#include "app/shell/SettingsMigration.h"

#include <QSettings>

namespace olbrix {

void migrateProductUI(QSettings& settings)
{
    if (settings.value("product.canvas.migrated.v2", false).toBool())
        return;
    settings.setValue("ui.style", QStringLiteral("canvas"));
    settings.setValue("product.canvas.migrated.v2", true);
    // Written for older builds' sake; nothing reads it.
    settings.setValue("product.canvas.migrated.v1", true);
}

} // namespace olbrix
