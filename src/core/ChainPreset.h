#pragma once

#include "core/EffectFormat.h"
#include "core/Error.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace olbrix {

// A preset file refused for what it states: a version this one cannot read, or more inserts than a
// preset may keep. Callers word their own report.
class ChainPresetDecodeError : public Error {
public:
    enum class Kind {
        // Written by a newer version.
        unsupportedSchema,
        // More slots than `ChainPreset::kMaximumSlots`.
        tooManySlots,
    };

    // `unsupportedSchema`, after the version found in the file.
    explicit ChainPresetDecodeError(std::int64_t version);
    static ChainPresetDecodeError tooManySlots(std::int64_t slotCount);

    Kind kind() const { return m_kind; }
    // The schema version found in the file (the schema kinds).
    std::int64_t version() const { return m_value; }
    // The number of slots in the file (`tooManySlots`).
    std::int64_t slotCount() const { return m_value; }

    friend bool operator==(const ChainPresetDecodeError& a, const ChainPresetDecodeError& b)
    {
        return a.m_kind == b.m_kind && a.m_value == b.m_value;
    }

private:
    ChainPresetDecodeError(Kind kind, std::int64_t value);

    Kind m_kind;
    std::int64_t m_value;
};

// An insert chain saved under a name, with each effect's full state. Slot identities are not
// stored: a recall gives every slot a fresh one.
struct ChainPreset {
    static constexpr std::int64_t currentSchema = 1;
    // The most slots a preset keeps. Every slot is an effect instantiated on recall, one after the
    // other; far beyond any chain a user builds (a recall of 200 is quick), yet a hostile file of
    // ten thousand is refused before it costs seconds and hundreds of megabytes.
    static constexpr qsizetype kMaximumSlots = 256;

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
    // that is not such a preset and `ChainPresetDecodeError` for a schema above the current one
    // (0 and below read as 1) or more than `kMaximumSlots` slots (refused before any is decoded).
    static ChainPreset decoded(const QByteArray& bytes);

    friend bool operator==(const ChainPreset&, const ChainPreset&) = default;
};

} // namespace olbrix
