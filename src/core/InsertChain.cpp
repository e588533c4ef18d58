/*
 * Edits and reads an ordered list of effect slots, found by id or by position. An id or position
 * that fits no slot leaves the chain as it was.
 */
#include "core/InsertChain.h"

#include <algorithm>

namespace olbrix {

void InsertChain::append(InsertSlot slot)
{
    m_slots.push_back(std::move(slot));
}

void InsertChain::remove(const QUuid& id)
{
    std::erase_if(m_slots, [&](const InsertSlot& slot) { return slot.id == id; });
}

void InsertChain::move(int from, int to)
{
    const int count = static_cast<int>(m_slots.size());
    // `to` may equal the count, which means the end of the chain.
    if (from < 0 || from >= count || to < 0 || to > count || from == to)
        return;
    InsertSlot slot = std::move(m_slots[from]);
    m_slots.erase(m_slots.begin() + from);
    // Taking the slot out shifts later ones down: moving 0 to 2 in A B C leaves B C, inserts at 1
    // and gives B A C.
    if (from < to)
        --to;
    m_slots.insert(m_slots.begin() + to, std::move(slot));
}

void InsertChain::setBypass(const QUuid& id, bool bypassed)
{
    const auto it
        = std::find_if(m_slots.begin(), m_slots.end(), [&](const InsertSlot& s) { return s.id == id; });
    if (it != m_slots.end())
        it->isBypassed = bypassed;
}

// Lists bypassed slots too, so switching bypass does not change the result.
std::vector<QUuid> InsertChain::topology() const
{
    std::vector<QUuid> ids;
    ids.reserve(m_slots.size());
    for (const auto& slot : m_slots)
        ids.push_back(slot.id);
    return ids;
}

std::vector<InsertSlot> InsertChain::activeSlots() const
{
    std::vector<InsertSlot> active;
    std::copy_if(m_slots.begin(), m_slots.end(), std::back_inserter(active),
        [](const InsertSlot& slot) { return !slot.isBypassed; });
    return active;
}

} // namespace olbrix
