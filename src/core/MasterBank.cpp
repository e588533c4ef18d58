/*
 * Checked conversion from a raw number to a bank, and the banks' display names.
 */
#include "core/MasterBank.h"

namespace olbrix {

std::optional<MasterBank> MasterBank::fromRawValue(std::int64_t rawValue)
{
    // Tested at 64 bits before the cast, so a large number can't wrap into a valid bank.
    if (rawValue < studio || rawValue > clock)
        return std::nullopt;
    return MasterBank(static_cast<Value>(rawValue));
}

QString MasterBank::label() const
{
    switch (m_value) {
    case studio:
        return QStringLiteral("Studio");
    case content:
        return QStringLiteral("Content");
    case ops:
        return QStringLiteral("Ops");
    case exec:
        return QStringLiteral("Exec");
    case clock:
        return QStringLiteral("Clock");
    }
    return {};
}

} // namespace olbrix
