#pragma once

#include <QHash>
#include <vector>

namespace olbrix {

// What changed between two snapshots of records identified by their `id` member.
template <typename Element> struct InventoryDiff {
    std::vector<Element> added;
    std::vector<Element> removed;
    // The new versions of records whose id stayed but whose value changed.
    std::vector<Element> changed;

    bool isEmpty() const { return added.empty() && removed.empty() && changed.empty(); }

    // The first element of a repeated id stands for it; every element of `newer` is examined,
    // repeats included. Pure; any thread.
    static InventoryDiff between(const std::vector<Element>& old, const std::vector<Element>& newer)
    {
        const auto oldIndex = index(old);
        const auto newIndex = index(newer);
        InventoryDiff diff;
        for (const Element& element : newer) {
            const auto it = oldIndex.constFind(element.id);
            if (it == oldIndex.constEnd())
                diff.added.push_back(element);
            else if (!(**it == element))
                diff.changed.push_back(element);
        }
        for (const Element& element : old) {
            if (!newIndex.contains(element.id))
                diff.removed.push_back(element);
        }
        return diff;
    }

    friend bool operator==(const InventoryDiff&, const InventoryDiff&) = default;

private:
    using Id = decltype(Element::id);

    static QHash<Id, const Element*> index(const std::vector<Element>& elements)
    {
        QHash<Id, const Element*> byId;
        for (const Element& element : elements) {
            if (!byId.contains(element.id))
                byId.insert(element.id, &element);
        }
        return byId;
    }
};

} // namespace olbrix
