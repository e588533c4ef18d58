/*
 * Writes an effect chain preset as JSON and reads it back. Slot fields that hold their default are
 * left out when writing and filled in again when reading, so the two slot functions must agree on
 * those defaults. Decoding checks the preset as a whole before its slots, and the first problem
 * throws, so no partial preset is returned.
 */
#include "core/ChainPreset.h"

#include "core/JsonDecoding.h"
#include "core/JsonWriter.h"

#include <QJsonArray>
#include <QJsonObject>

namespace olbrix {

// A bare number means an unsupported version; a slot count has to come through `tooManySlots`,
// which keeps the two from being confused.
ChainPresetDecodeError::ChainPresetDecodeError(std::int64_t version)
    : ChainPresetDecodeError(Kind::unsupportedSchema, version)
{
}

ChainPresetDecodeError ChainPresetDecodeError::tooManySlots(std::int64_t slotCount)
{
    return ChainPresetDecodeError(Kind::tooManySlots, slotCount);
}

// The message joins kind and number, as in "unsupportedSchema(7)".
ChainPresetDecodeError::ChainPresetDecodeError(Kind kind, std::int64_t value)
    : Error(QStringLiteral("%1(%2)")
                .arg(kind == Kind::unsupportedSchema ? QStringLiteral("unsupportedSchema")
                                                     : QStringLiteral("tooManySlots"))
                .arg(value))
    , m_kind(kind)
    , m_value(value)
{
}

namespace {

QJsonObject slotObject(const ChainPreset::SlotState& slot)
{
    QJsonObject object {
        { QStringLiteral("componentID"), slot.componentID },
        { QStringLiteral("isBypassed"), slot.isBypassed },
        { QStringLiteral("manufacturer"), slot.manufacturer },
        { QStringLiteral("name"), slot.name },
    };
    // The key is absent when there is no state, which keeps that apart from a state that is an
    // empty string.
    if (slot.fullStateBase64)
        object.insert(QStringLiteral("fullStateBase64"), *slot.fullStateBase64);
    // A missing key is read back as `builtin`, so changing that default on one side alone would
    // change what saved presets mean.
    if (slot.componentFormat != EffectFormat::builtin)
        object.insert(QStringLiteral("componentFormat"), slot.componentFormat);
    return object;
}

ChainPreset::SlotState decodeSlot(const QJsonValue& value, const QString& path)
{
    using namespace JsonDecoding;
    // `toObject` gives an empty object for any other value, so without this check the error would
    // blame a missing field.
    if (!value.isObject())
        throw JsonDecodingError(
            JsonDecodingError::Kind::typeMismatch, path, QStringLiteral("expected an object"));
    const QJsonObject object = value.toObject();
    // The values follow the order of the fields in `SlotState`. Name and manufacturer are both
    // strings, so swapping them would still compile.
    return ChainPreset::SlotState {
        requireString(object, QStringLiteral("componentID"), path),
        requireString(object, QStringLiteral("name"), path),
        requireString(object, QStringLiteral("manufacturer"), path),
        requireBool(object, QStringLiteral("isBypassed"), path),
        optionalString(object, QStringLiteral("fullStateBase64"), path),
        optionalString(object, QStringLiteral("componentFormat"), path).value_or(EffectFormat::builtin),
    };
}

} // namespace

QByteArray ChainPreset::encoded() const
{
    QJsonArray slotArray;
    for (const auto& slot : slotList)
        slotArray.append(slotObject(slot));
    const QJsonObject object {
        { QStringLiteral("name"), name },
        { QStringLiteral("schemaVersion"), static_cast<qint64>(schemaVersion) },
        { QStringLiteral("slots"), slotArray },
    };
    return JsonWriter::pretty(object);
}

ChainPreset ChainPreset::decoded(const QByteArray& bytes)
{
    using namespace JsonDecoding;
    const QJsonObject object = parseObject(bytes);
    ChainPreset preset {
        requireInteger(object, QStringLiteral("schemaVersion"), {}),
        requireString(object, QStringLiteral("name"), {}),
        {},
    };
    const QJsonArray slotArray = requireArray(object, QStringLiteral("slots"), {});
    // Comes before the slots are decoded, so a newer preset is reported by its version even if its
    // slots have another shape.
    if (preset.schemaVersion > currentSchema)
        throw ChainPresetDecodeError(preset.schemaVersion);
    // Exactly `kMaximumSlots` still passes; a longer list is refused before any slot is decoded.
    if (slotArray.size() > kMaximumSlots)
        throw ChainPresetDecodeError::tooManySlots(slotArray.size());
    // The index goes into the path, so an error in the third slot points to "slots[2]".
    for (qsizetype index = 0; index < slotArray.size(); ++index)
        preset.slotList.push_back(decodeSlot(slotArray.at(index), QStringLiteral("slots[%1]").arg(index)));
    return preset;
}

} // namespace olbrix
