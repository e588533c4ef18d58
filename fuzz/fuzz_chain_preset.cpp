// A chain-preset file as someone may share it, fed to the decoder: it decodes or throws the
// decoder's errors, the store words every refusal, and what decodes encodes to a file that
// decodes equal.
#include "audio/ChainPresetStore.h"
#include "core/ChainPreset.h"
#include "core/JsonDecoding.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

using namespace olbrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ChainPreset preset;
    try {
        preset = ChainPreset::decoded(bytes);
    } catch (const JsonDecodingError& error) {
        if (ChainPresetStore::describe(error).isEmpty())
            std::abort();
        return 0;
    } catch (const ChainPresetDecodeError& error) {
        if (ChainPresetStore::describe(error).isEmpty())
            std::abort();
        return 0;
    }
    if (!(ChainPreset::decoded(preset.encoded()) == preset))
        std::abort();
    return 0;
}
