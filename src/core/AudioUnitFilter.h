#pragma once

#include "core/AudioUnitDescriptor.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace olbrix::AudioUnitFilter {

// Every distinct non-empty maker, sorted without regard to case.
QStringList manufacturers(const std::vector<AudioUnitDescriptor>& descriptors);

// Descriptors of the given maker (exact text; none means any) whose name or maker contains the
// trimmed query without regard to case, sorted by name; equal names keep their input order.
std::vector<AudioUnitDescriptor> apply(const std::vector<AudioUnitDescriptor>& descriptors,
    const QString& query, const std::optional<QString>& manufacturer);

} // namespace olbrix::AudioUnitFilter
