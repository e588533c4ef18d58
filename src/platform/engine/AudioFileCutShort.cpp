// WAV and CAF takes a process left open: a marker beside the take says it is being written, and a
// take whose marker outlived its process has its header brought up to the samples it holds.
#include "platform/engine/AudioFileBackend.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>

namespace engine::detail {

namespace {

constexpr std::string_view kMarkerSuffix = ".recording";

// The takes this process writes now, by path.
std::mutex& openTakesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<std::string>& openTakes()
{
    static std::set<std::string> takes;
    return takes;
}

// One spelling per file, however the folder was named.
std::string takeKey(const std::string& take)
{
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(take, error);
    return error ? std::filesystem::path(take).lexically_normal().string() : canonical.string();
}

bool isOpenHere(const std::string& take)
{
    const std::string key = takeKey(take);
    const std::lock_guard lock(openTakesMutex());
    return openTakes().contains(key);
}

std::uint32_t readLittle32(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
        | std::uint32_t(bytes[3]) << 24;
}

void writeLittle32(unsigned char* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t readBig(const unsigned char* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

void writeBig64(unsigned char* bytes, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * (7 - i)));
}

// A file opened for reading and patching in place.
class Patch {
public:
    explicit Patch(const std::string& path)
        : m_file(path, std::ios::in | std::ios::out | std::ios::binary)
    {
    }
    bool isOpen() const { return m_file.is_open(); }
    bool read(std::uint64_t at, unsigned char* into, std::size_t count)
    {
        m_file.seekg(static_cast<std::streamoff>(at));
        m_file.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
        return bool(m_file);
    }
    bool write(std::uint64_t at, const unsigned char* bytes, std::size_t count)
    {
        m_file.seekp(static_cast<std::streamoff>(at));
        m_file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
        m_file.flush();
        return bool(m_file);
    }

private:
    std::fstream m_file;
};

// What a header says and what the file holds, in frames.
struct Lengths {
    std::int64_t stated = 0;
    std::int64_t held = 0;
    double sampleRate = 0;
};

std::optional<Lengths> refused(std::string& why, const char* text)
{
    why = text;
    return std::nullopt;
}

// What a WAVE file's chunks before "data" say of its frames.
struct WaveFormat {
    std::uint32_t blockAlign = 0;
    double rate = 0;
    /// Where the "fact" chunk's frame count is, if there is one.
    std::optional<std::uint64_t> fact;
};

void readWaveFormat(Patch& file, std::uint64_t at, WaveFormat& format)
{
    std::array<unsigned char, 14> fields {};
    if (file.read(at + 8, fields.data(), fields.size())) {
        format.rate = readLittle32(fields.data() + 4);
        format.blockAlign = std::uint32_t(fields[12]) | std::uint32_t(fields[13]) << 8;
    }
}

// The "data" chunk at `at`, `length` bytes long by its header: the header, the RIFF size and the
// "fact" count made to say what the file holds.
std::optional<Lengths> finishWaveData(Patch& file, std::uint64_t at, std::uint32_t length, std::uint64_t size,
    const WaveFormat& format, std::string& why)
{
    const std::uint32_t blockAlign = format.blockAlign;
    if (blockAlign == 0)
        return refused(why, "its header names no frame size");
    const std::uint64_t start = at + 8;
    const std::uint64_t held = (size - start) / blockAlign;
    const Lengths lengths { std::int64_t(length / blockAlign), std::int64_t(held), format.rate };
    // A 32-bit header holds at most 4 GiB of samples.
    const std::uint64_t bytes
        = std::min<std::uint64_t>(held * blockAlign, std::uint64_t { 0xFFFFFFFFU / blockAlign } * blockAlign);
    if (bytes <= length)
        return lengths;
    std::array<unsigned char, 4> field {};
    writeLittle32(field.data(), std::uint32_t(bytes));
    bool written = file.write(at + 4, field.data(), field.size());
    writeLittle32(field.data(), std::uint32_t(start + bytes - 8));
    written = written && file.write(4, field.data(), field.size());
    if (format.fact) {
        writeLittle32(field.data(), std::uint32_t(bytes / blockAlign));
        written = written && file.write(*format.fact, field.data(), field.size());
    }
    if (!written)
        return refused(why, "its header could not be written");
    return Lengths { lengths.stated, std::int64_t(bytes / blockAlign), format.rate };
}

// RIFF WAVE as libsndfile writes it: "fmt ", "fact" and others, then "data" last.
std::optional<Lengths> finishWave(Patch& file, std::uint64_t size, std::string& why)
{
    std::array<unsigned char, 12> head {};
    if (!file.read(0, head.data(), head.size()) || std::memcmp(head.data(), "RIFF", 4) != 0
        || std::memcmp(head.data() + 8, "WAVE", 4) != 0)
        return refused(why, "it is no WAVE file libsndfile wrote");
    WaveFormat format;
    for (std::uint64_t at = 12; at + 8 <= size;) {
        std::array<unsigned char, 8> chunk {};
        if (!file.read(at, chunk.data(), chunk.size()))
            break;
        const std::uint32_t length = readLittle32(chunk.data() + 4);
        if (std::memcmp(chunk.data(), "fmt ", 4) == 0)
            readWaveFormat(file, at, format);
        else if (std::memcmp(chunk.data(), "fact", 4) == 0)
            format.fact = at + 8;
        else if (std::memcmp(chunk.data(), "data", 4) == 0)
            return finishWaveData(file, at, length, size, format, why);
        at += 8 + length + (length & 1U);
    }
    return refused(why, "it holds no audio chunk");
}

// What a CAF file's "desc" chunk says of its frames.
struct CafFormat {
    std::uint64_t bytesPerPacket = 0;
    double rate = 0;
};

void readCafFormat(Patch& file, std::uint64_t at, CafFormat& format)
{
    std::array<unsigned char, 20> description {};
    if (file.read(at + 12, description.data(), description.size())) {
        format.rate = std::bit_cast<double>(readBig(description.data(), 8));
        format.bytesPerPacket = readBig(description.data() + 16, 4);
    }
}

// The "data" chunk at `at`, `length` bytes long by its header: made to say what the file holds.
std::optional<Lengths> finishCafData(Patch& file, std::uint64_t at, std::uint64_t length, std::uint64_t size,
    const CafFormat& format, std::string& why)
{
    const std::uint64_t bytesPerPacket = format.bytesPerPacket;
    if (bytesPerPacket == 0)
        return refused(why, "its header names no frame size");
    // The data chunk starts with a 4-byte edit count; -1 means "to the end of the file".
    const std::uint64_t start = at + 12 + 4;
    const std::uint64_t held = size > start ? (size - start) / bytesPerPacket : 0;
    const bool toEnd = length == ~std::uint64_t { 0 };
    const std::int64_t stated
        = toEnd ? std::int64_t(held) : std::int64_t(length >= 4 ? (length - 4) / bytesPerPacket : 0);
    if (toEnd || std::int64_t(held) <= stated)
        return Lengths { stated, std::int64_t(held), format.rate };
    std::array<unsigned char, 8> field {};
    writeBig64(field.data(), 4 + held * bytesPerPacket);
    if (!file.write(at + 4, field.data(), field.size()))
        return refused(why, "its header could not be written");
    return Lengths { stated, std::int64_t(held), format.rate };
}

// CAF as libsndfile writes it: "desc" first, "data" last.
std::optional<Lengths> finishCaf(Patch& file, std::uint64_t size, std::string& why)
{
    std::array<unsigned char, 8> head {};
    if (!file.read(0, head.data(), head.size()) || std::memcmp(head.data(), "caff", 4) != 0)
        return refused(why, "it is no CAF file libsndfile wrote");
    CafFormat format;
    for (std::uint64_t at = 8; at + 12 <= size;) {
        std::array<unsigned char, 12> chunk {};
        if (!file.read(at, chunk.data(), chunk.size()))
            break;
        const std::uint64_t length = readBig(chunk.data() + 4, 8);
        if (std::memcmp(chunk.data(), "desc", 4) == 0)
            readCafFormat(file, at, format);
        else if (std::memcmp(chunk.data(), "data", 4) == 0)
            return finishCafData(file, at, length, size, format, why);
        if (length > size)
            break;
        at += 12 + length;
    }
    return refused(why, "it holds no audio chunk");
}

AudioFile::FinishedTake finishTake(const std::string& take)
{
    AudioFile::FinishedTake result { take, std::nullopt };
    result.headerFinished = true;
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(take, error);
    if (error) {
        result.failure = error.message();
        return result;
    }
    Patch file(take);
    if (!file.isOpen()) {
        result.failure = "it cannot be opened for writing";
        return result;
    }
    std::string why;
    const auto lengths = take.ends_with(".caf") ? finishCaf(file, size, why) : finishWave(file, size, why);
    if (!lengths) {
        result.failure = why + "; it stays as it is";
        return result;
    }
    result.framesStated = lengths->stated;
    result.framesHeld = lengths->held;
    result.sampleRate = lengths->sampleRate;
    return result;
}

} // namespace

std::string recordingMarker(const std::string& take)
{
    const std::filesystem::path path(take);
    return (path.parent_path() / ("." + path.filename().string() + std::string(kMarkerSuffix))).string();
}

void markRecording(const std::string& take)
{
    {
        const std::string key = takeKey(take);
        const std::lock_guard lock(openTakesMutex());
        openTakes().insert(key);
    }
    // Best effort: without the marker a take cut short keeps the length of its last checkpoint.
    if (std::FILE* marker = std::fopen(recordingMarker(take).c_str(), "w"))
        std::fclose(marker);
}

void unmarkRecording(const std::string& take)
{
    std::error_code error;
    std::filesystem::remove(recordingMarker(take), error);
    const std::string key = takeKey(take);
    const std::lock_guard lock(openTakesMutex());
    openTakes().erase(key);
}

std::vector<AudioFile::FinishedTake> finishCutShortPcm(const std::string& folder)
{
    namespace fs = std::filesystem;
    // One finishing at a time: the start's and a take's own may look at one folder together.
    static std::mutex finishing;
    const std::lock_guard lock(finishing);
    std::vector<AudioFile::FinishedTake> finished;
    std::error_code error;
    std::vector<fs::path> markers;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with('.') && (name.ends_with(".wav.recording") || name.ends_with(".caf.recording")))
            markers.push_back(it->path());
    }
    for (const fs::path& marker : markers) {
        const std::string name = marker.filename().string();
        const fs::path take = marker.parent_path() / name.substr(1, name.size() - 1 - kMarkerSuffix.size());
        if (isOpenHere(take.string()))
            continue;
        std::error_code typeError;
        if (fs::is_regular_file(take, typeError))
            finished.push_back(finishTake(take.string()));
        std::error_code removeError;
        fs::remove(marker, removeError);
    }
    return finished;
}

} // namespace engine::detail
