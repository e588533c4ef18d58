#include "app/chain/MixFailure.h"

#include "core/Error.h"
#include "platform/engine/EngineError.h"

namespace olbrix {

QString failureDescription(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    if (const auto* platform = dynamic_cast<const engine::EngineError*>(&error))
        return QString::fromStdString(platform->description());
    return QString::fromUtf8(error.what());
}

} // namespace olbrix
