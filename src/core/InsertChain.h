#pragma once

#include "core/InsertSlot.h"

#include <QUuid>
#include <vector>

namespace olbrix {

// The effects one destination runs its audio through, in signal order. A plain value:
// editing a copy never touches the original. Slot ids are not kept unique.
class InsertChain {
public:
    InsertChain() = default;
    explicit InsertChain(std::vector<InsertSlot> slotList)
        : m_slots(std::move(slotList))
    {
    }

    // In signal order. (`slots` is a Qt keyword, hence the name.)
    const std::vector<InsertSlot>& slotList() const { return m_slots; }
    bool isEmpty() const { return m_slots.empty(); }

    void append(InsertSlot slot);
    // Removes every slot with that id.
    void remove(const QUuid& id);
    // List-move convention: `to` counts positions before the move, so `from + 1` changes
    // nothing and one place down is `from + 2`. Invalid positions change nothing.
    void move(int from, int to);
    // Flags the first slot with that id.
    void setBypass(const QUuid& id, bool bypassed);

    std::vector<QUuid> topology() const;
    std::vector<InsertSlot> activeSlots() const;

    friend bool operator==(const InsertChain&, const InsertChain&) = default;

private:
    std::vector<InsertSlot> m_slots;
};

} // namespace olbrix
