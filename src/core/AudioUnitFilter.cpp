#include "core/AudioUnitFilter.h"

#include <QCollator>
#include <algorithm>

namespace olbrix::AudioUnitFilter {

namespace {

QCollator caseInsensitiveCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

bool isTrimmable(QChar c)
{
    // Spaces and tabs only: a line break in the query is kept.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedQuery(const QString& query)
{
    qsizetype begin = 0;
    qsizetype end = query.size();
    while (begin < end && isTrimmable(query[begin]))
        ++begin;
    while (end > begin && isTrimmable(query[end - 1]))
        --end;
    return query.mid(begin, end - begin);
}

} // namespace

QStringList manufacturers(const std::vector<AudioUnitDescriptor>& descriptors)
{
    QStringList names;
    for (const auto& descriptor : descriptors) {
        if (!descriptor.manufacturer.isEmpty() && !names.contains(descriptor.manufacturer))
            names.append(descriptor.manufacturer);
    }
    const QCollator collator = caseInsensitiveCollator();
    std::stable_sort(names.begin(), names.end(),
        [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names;
}

std::vector<AudioUnitDescriptor> apply(const std::vector<AudioUnitDescriptor>& descriptors,
    const QString& query, const std::optional<QString>& manufacturer)
{
    const QString needle = trimmedQuery(query);
    std::vector<AudioUnitDescriptor> kept;
    for (const auto& descriptor : descriptors) {
        if (manufacturer && descriptor.manufacturer != *manufacturer)
            continue;
        if (needle.isEmpty() || descriptor.name.contains(needle, Qt::CaseInsensitive)
            || descriptor.manufacturer.contains(needle, Qt::CaseInsensitive))
            kept.push_back(descriptor);
    }
    const QCollator collator = caseInsensitiveCollator();
    std::stable_sort(
        kept.begin(), kept.end(), [&](const AudioUnitDescriptor& a, const AudioUnitDescriptor& b) {
            return collator.compare(a.name, b.name) < 0;
        });
    return kept;
}

} // namespace olbrix::AudioUnitFilter
