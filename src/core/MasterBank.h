/*
 * A small value type that wraps the bank number and derives port and channel numbers from it by
 * arithmetic. The raw values must therefore stay consecutive from 0.
 */
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace olbrix {

// One of the bus's five banks of sixteen channels. Only `studio` carries received MIDI.
class MasterBank {
public:
    enum Value : int { studio = 0, content = 1, ops = 2, exec = 3, clock = 4 };

    // Not explicit, so a bare enumerator can stand for a bank, as the list in allCases needs.
    constexpr MasterBank(Value value)
        : m_value(value)
    {
    }
    // None for anything outside 0 to 4.
    static std::optional<MasterBank> fromRawValue(std::int64_t rawValue);
    static constexpr std::array<MasterBank, 5> allCases() { return { studio, content, ops, exec, clock }; }

    constexpr Value value() const { return m_value; }
    constexpr int rawValue() const { return m_value; }
    QString label() const;
    constexpr int portIndex() const { return m_value + 1; }
    // Channels count from 1 across the whole bus: ops, with value 2, spans 33 to 48.
    constexpr int channelBase() const { return m_value * 16 + 1; }
    constexpr int channelEnd() const { return m_value * 16 + 16; }

    friend constexpr bool operator==(MasterBank, MasterBank) = default;

private:
    Value m_value;
};

// The multiplication spreads the small raw values over many bits.
inline size_t qHash(MasterBank bank, size_t seed = 0) noexcept
{
    return seed ^ (static_cast<size_t>(bank.rawValue()) * 0x9e3779b97f4a7c15ULL);
}

} // namespace olbrix
