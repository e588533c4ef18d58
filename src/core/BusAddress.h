#pragma once

#include "core/MasterBank.h"

#include <QJsonObject>
#include <cstdint>
#include <optional>

namespace olbrix {

// A channel of one bank. The 1-to-16 range is kept by `create`, not by the fields.
struct BusAddress {
    MasterBank bank;
    std::int64_t channel;

    // None unless the channel is 1 to 16.
    static std::optional<BusAddress> create(MasterBank bank, std::int64_t channel);

    // 1 to 80 for a valid address.
    std::int64_t globalChannel() const { return std::int64_t { bank.rawValue() } * 16 + channel; }

    // {"bank": raw value, "channel": channel}.
    QJsonObject toJson() const;
    // Throws `JsonDecodingError`; the channel's range is not checked.
    static BusAddress fromJson(const QJsonObject& object, const QString& path = {});

    friend bool operator==(const BusAddress&, const BusAddress&) = default;
};

size_t qHash(const BusAddress& address, size_t seed = 0) noexcept;

} // namespace olbrix
