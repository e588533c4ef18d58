#pragma once

#include "core/AudioProcessInfo.h"

#include <QHash>
#include <QImage>
#include <optional>

namespace olbrix {

class AppModel;

// Application icons drawn once per pid at 32 × 32 and reused by every row that shows the
// application, even after it quits. A process without a running application or icon gets
// none, and is asked about again next time. One per run, beside the application model (whose
// layer draws no images). Main thread only.
class ProcessIconCache {
public:
    static constexpr int kSize = 32;

    explicit ProcessIconCache(AppModel& model);

    std::optional<QImage> icon(const AudioProcessInfo& process);

private:
    AppModel& m_model;
    QHash<qint32, QImage> m_icons;
};

} // namespace olbrix
