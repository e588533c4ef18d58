#pragma once

#include "core/AudioUnitDescriptor.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace olbrix::AudioUnitFilter {

// Every distinct non-empty maker, sorted without regard to case.
QStringList manufacturers(const std::vector<AudioUnitDescriptor>& descriptors);

// The positions of `descriptors` in name order (without regard to case); equal names keep their
// order.
std::vector<std::uint32_t> nameOrder(const std::vector<AudioUnitDescriptor>& descriptors);

// Whether `descriptor` is of the given maker (exact text; none means any) and its name or maker
// contains `needle` (a query trimmed by `needle`) without regard to case.
bool matches(
    const AudioUnitDescriptor& descriptor, const QString& needle, const std::optional<QString>& manufacturer);
// The query as it is matched: without the spaces and tabs around it.
QString needle(const QString& query);

// Descriptors of the given maker (exact text; none means any) whose name or maker contains the
// trimmed query without regard to case, sorted by name; equal names keep their input order.
std::vector<AudioUnitDescriptor> apply(const std::vector<AudioUnitDescriptor>& descriptors,
    const QString& query, const std::optional<QString>& manufacturer);

} // namespace olbrix::AudioUnitFilter
