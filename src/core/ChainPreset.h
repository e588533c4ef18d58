#pragma once

#include "core/EffectFormat.h"
#include "core/Error.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace olbrix {

// A preset file refused by the one version rule. Callers word their own report.
class ChainPresetDecodeError : public Error {
public:
    enum class Kind { unsupportedSchema };

    explicit ChainPresetDecodeError(std::int64_t version);
    Kind kind() const { return Kind::unsupportedSchema; }
    // The schema version found in the file.
    std::int64_t version() const { return m_version; }

    friend bool operator==(const ChainPresetDecodeError& a, const ChainPresetDecodeError& b)
    {
        return a.m_version == b.m_version;
    }

private:
    std::int64_t m_version;
};

// An insert chain saved under a name, with each effect's full state. Slot identities are not
// stored: a recall gives every slot a fresh one.
struct ChainPreset {
    static constexpr std::int64_t currentSchema = 1;

    struct SlotState {
        // The effect's identity, as `InsertSlot::componentID` within `componentFormat`.
        QString componentID;
        QString name;
        QString manufacturer;
        bool isBypassed;
        // Base64 of the unit's full state as a binary property list; none when the unit gave
        // no state.
        std::optional<QString> fullStateBase64;
        // Stored only for another format than "builtin": a file without it names a built-in
        // effect, as every preset written before effects had a format does.
        QString componentFormat = EffectFormat::builtin;

        friend bool operator==(const SlotState&, const SlotState&) = default;
    };

    std::int64_t schemaVersion;
    QString name;
    // `slots` is a Qt keyword, hence the name.
    std::vector<SlotState> slotList;

    // The file's bytes: pretty-printed, keys ascending, "/" escaped.
    QByteArray encoded() const;

    // Reads any JSON layout by key; extra keys are ignored. Throws `JsonDecodingError` for text
    // that is not such a preset and `ChainPresetDecodeError` for a schema above the current one.
    static ChainPreset decoded(const QByteArray& bytes);

    friend bool operator==(const ChainPreset&, const ChainPreset&) = default;
};

} // namespace olbrix
