/*
 * Checks, writes and hashes a bank-and-channel address. Reading goes through
 * `BusEventDecoding::address`, whose failure `fromJson` turns into an exception.
 */
#include "core/BusAddress.h"

#include "core/BusEventDecoding.h"

#include <QHashFunctions>

namespace olbrix {

std::optional<BusAddress> BusAddress::create(MasterBank bank, std::int64_t channel)
{
    if (channel < 1 || channel > 16)
        return std::nullopt;
    return BusAddress { bank, channel };
}

QJsonObject BusAddress::toJson() const
{
    return QJsonObject {
        { QStringLiteral("bank"), bank.rawValue() },
        { QStringLiteral("channel"), static_cast<qint64>(channel) },
    };
}

BusAddress BusAddress::fromJson(const QJsonObject& object, const QString& path)
{
    return BusEventDecoding::address(object, path).orThrow();
}

size_t qHash(const BusAddress& address, size_t seed) noexcept
{
    // Hashes the same fields that equality compares, so equal addresses get equal hashes.
    return qHashMulti(seed, address.bank, address.channel);
}

} // namespace olbrix
