/*
 * Narrows lists of audio unit descriptors by maker and search text and puts them in name order.
 * `apply` does the whole job in one call, built from the same steps that callers can use singly.
 * Whoever calls `matches` directly must pass the query through `needle` first, since `matches`
 * does no trimming.
 */
#include "core/AudioUnitFilter.h"

#include <QCollator>
#include <algorithm>

namespace olbrix::AudioUnitFilter {

namespace {

// Compares by the default locale's collation rules, not by code point.
QCollator caseInsensitiveCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// The Unicode category also takes in the no-break space, which a comparison with a plain space
// would miss.
bool isTrimmable(QChar c)
{
    // Spaces and tabs only: a line break in the query is kept.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedQuery(const QString& query)
{
    qsizetype begin = 0;
    qsizetype end = query.size();
    // A query of blanks alone ends with `begin == end` and gives an empty string, which `matches`
    // treats as no text filter.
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
        // Duplicates are found by exact text, so "abc" and "ABC" both stay in the list.
        if (!descriptor.manufacturer.isEmpty() && !names.contains(descriptor.manufacturer))
            names.append(descriptor.manufacturer);
    }
    const QCollator collator = caseInsensitiveCollator();
    std::stable_sort(names.begin(), names.end(),
        [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names;
}

std::vector<std::uint32_t> nameOrder(const std::vector<AudioUnitDescriptor>& descriptors)
{
    // Positions are sorted instead of descriptors, leaving the input untouched: names "b", "A",
    // "a" give 1, 2, 0.
    std::vector<std::uint32_t> order(descriptors.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = std::uint32_t(i);
    const QCollator collator = caseInsensitiveCollator();
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return collator.compare(descriptors[a].name, descriptors[b].name) < 0;
    });
    return order;
}

QString needle(const QString& query)
{
    return trimmedQuery(query);
}

bool matches(
    const AudioUnitDescriptor& descriptor, const QString& needle, const std::optional<QString>& manufacturer)
{
    // An empty maker differs from none: it keeps only descriptors without a maker.
    if (manufacturer && descriptor.manufacturer != *manufacturer)
        return false;
    return needle.isEmpty() || descriptor.name.contains(needle, Qt::CaseInsensitive)
        || descriptor.manufacturer.contains(needle, Qt::CaseInsensitive);
}

std::vector<AudioUnitDescriptor> apply(const std::vector<AudioUnitDescriptor>& descriptors,
    const QString& query, const std::optional<QString>& manufacturer)
{
    const QString trimmed = trimmedQuery(query);
    std::vector<AudioUnitDescriptor> kept;
    // Walking in name order leaves `kept` sorted without a second sort.
    for (const std::uint32_t at : nameOrder(descriptors)) {
        if (matches(descriptors[at], trimmed, manufacturer))
            kept.push_back(descriptors[at]);
    }
    return kept;
}

} // namespace olbrix::AudioUnitFilter
