/*
 * Writes a known stereo tone through AudioFile and checks the resulting files with a separate
 * probe and decoder. writeTone() produces the signal from the frame number alone, so a test can
 * recompute what any decoded sample should be. Other tests check the error texts, when the media
 * libraries are loaded, and what remains readable after an injected fault, a file-size limit or a
 * killed process. Files normally have to be closed before they are probed; the killed recording is
 * the exception. The size limit, the signal handler and the injected faults outlive a single file,
 * so they are put back afterwards.
 */
#include "platform/engine/AudioFile.h"

#include "platform/engine/AudioFileError.h"
#include "platform/engine/AudioFileFaults.h"
#include "platform/engine/MediaLibraries.h"
#include "platform/engine/PCMBuffer.h"
#include "support/AudioFileProbe.h"
#include "support/SignalAnalysis.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using olbrix::test::decodeWithFfmpeg;
using olbrix::test::probeAudioFile;

namespace {

constexpr double kRate = 48000.0;

// Interleaved 32-bit little-endian float, the PCM layout AudioFile accepts. The refusal test
// starts from these settings and spoils them.
AudioSettings pcmSettings()
{
    return { { AVFormatIDKey, kAudioFormatLinearPCM }, { AVSampleRateKey, kRate },
        { AVNumberOfChannelsKey, std::int64_t(2) }, { AVLinearPCMBitDepthKey, std::int64_t(32) },
        { AVLinearPCMIsFloatKey, true }, { AVLinearPCMIsBigEndianKey, false },
        { AVLinearPCMIsNonInterleaved, false } };
}

// The bit rate matters to the full-disk test, whose size limit is chosen from it.
AudioSettings aacSettings()
{
    return { { AVFormatIDKey, kAudioFormatMPEG4AAC }, { AVSampleRateKey, kRate },
        { AVNumberOfChannelsKey, std::int64_t(2) }, { AVEncoderBitRateKey, std::int64_t(256000) } };
}

// Left: 1 kHz at 0.5; right: 500 Hz at 0.25, so swapped or mixed channels show.
float toneSample(std::int64_t frame, std::uint32_t channel)
{
    // Depends on nothing but the frame number, so the signal is the same however it is cut into
    // blocks.
    const double t = static_cast<double>(frame) / kRate;
    return channel == 0 ? static_cast<float>(0.5 * std::sin(2 * M_PI * 1000.0 * t))
                        : static_cast<float>(0.25 * std::sin(2 * M_PI * 500.0 * t));
}

// Writes `frames` frames of the test signal in blocks of up to 4096 frames.
void writeTone(AudioFile& file, std::int64_t frames)
{
    auto buffer = PCMBuffer::make(file.processingFormat(), 4096);
    const std::uint32_t channels = file.processingFormat().channelCount();
    const bool interleaved = file.processingFormat().isInterleaved();
    std::int64_t done = 0;
    while (done < frames) {
        // The last block takes what is left: 4800 frames go out as 4096 and then 704.
        const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(4096, frames - done));
        for (std::uint32_t i = 0; i < n; ++i)
            for (std::uint32_t c = 0; c < channels; ++c) {
                const float v = toneSample(done + i, c);
                // Interleaved samples share one plane, with channel c of frame i at i * channels +
                // c; otherwise each channel has a plane of its own.
                if (interleaved)
                    buffer->floatChannelData()[0][i * channels + c] = v;
                else
                    buffer->floatChannelData()[c][i] = v;
            }
        buffer->setFrameLength(n);
        // An error thrown here leaves the function at once, so the file holds the whole blocks
        // before it.
        file.write(*buffer);
        done += n;
    }
}

// Returns the error's text for the caller to compare. If nothing is thrown the test is marked
// failed and the text is empty; an exception of another type passes through.
std::string expectThrows(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AudioFileError& error) {
        return error.description();
    }
    ADD_FAILURE() << "no AudioFileError";
    return {};
}

// The libraries this program names to be loaded with it (the main program's DT_NEEDED).
std::vector<std::string> librariesNeededAtStart()
{
    std::vector<std::string> names;
    // dl_iterate_phdr takes a plain function pointer, so the lambda captures nothing and reaches
    // the vector through the void pointer.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            auto& found = *static_cast<std::vector<std::string>*>(out);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type != PT_DYNAMIC)
                    continue;
                // The header gives an address relative to where the object was loaded; a
                // position-independent program needs the load address added.
                const auto* dynamic
                    = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                // Found in a first pass of its own, because the entries may come in any order and
                // a needed name can stand before the string table.
                const char* strings = nullptr;
                for (const auto* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
                    // The loader turns the table's address absolute; a dynamic section it left
                    // alone still holds the offset.
                    if (entry->d_tag == DT_STRTAB)
                        strings = reinterpret_cast<const char*>(entry->d_un.d_ptr < info->dlpi_addr
                                ? info->dlpi_addr + entry->d_un.d_ptr
                                : entry->d_un.d_ptr);
                }
                for (const auto* entry = dynamic; strings && entry->d_tag != DT_NULL; ++entry) {
                    // The entry holds an offset into the string table, not a pointer.
                    if (entry->d_tag == DT_NEEDED)
                        found.emplace_back(strings + entry->d_un.d_val);
                }
            }
            return 1; // the first object is the program itself
        },
        &names);
    return names;
}

// Looks through the objects mapped at this moment, so the answer changes once a library is opened
// at run time.
bool loaded(const std::string& prefix)
{
    std::pair<const std::string*, bool> search { &prefix, false };
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            auto& [wanted, found] = *static_cast<std::pair<const std::string*, bool>*>(out);
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            // Compares the base name only. Without a slash rfind() gives npos, and npos + 1 is 0,
            // so the whole name is used. An earlier match is kept.
            found = found || name.substr(name.rfind('/') + 1).starts_with(*wanted);
            // Zero tells the loader to go on to the next object.
            return 0;
        },
        &search);
    return search.second;
}

class AudioFileTest : public ::testing::Test {
protected:
    // Runs even when a failed ASSERT leaves the test early, so an injected fault does not carry
    // over into the next test.
    void TearDown() override { AudioFileFaults::clear(); }
    std::string pathFor(const char* name) const
    {
        return dir.filePath(QString::fromUtf8(name)).toStdString();
    }
    // Each test gets its own directory, removed with its contents when the fixture is destroyed,
    // so file names may repeat between tests.
    QTemporaryDir dir;
};

} // namespace

TEST_F(AudioFileTest, WritesEachContainerReadableByIndependentTools)
{
    struct Case {
        const char* name;
        AudioSettings settings;
        // The layout of the buffers handed to write(), not of the file: planar input must give the
        // same result as interleaved input.
        bool interleaved;
        const char* container;
        const char* codec;
    };
    const Case cases[] = {
        { "tone.wav", pcmSettings(), true, "wav", "pcm_f32le" },
        { "planar.wav", pcmSettings(), false, "wav", "pcm_f32le" },
        { "tone.caf", pcmSettings(), true, "caf", "pcm_f32le" },
        { "tone.m4a", aacSettings(), true, "mov,mp4,m4a,3gp,3g2,mj2", "aac" },
        { "planar.m4a", aacSettings(), false, "mov,mp4,m4a,3gp,3g2,mj2", "aac" },
    };
    const std::int64_t frames = 48000 + 333; // not a whole number of AAC frames
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = pathFor(c.name);
        {
            AudioFile file(path, c.settings, CommonFormat::Float32, c.interleaved);
            writeTone(file, frames);
            EXPECT_EQ(file.length(), frames);
            // Closed before the probe opens the path, since the file is complete only then.
            file.close();
        }
        const auto probed = probeAudioFile(QString::fromStdString(path));
        ASSERT_TRUE(probed);
        EXPECT_EQ(probed->formatName, QString::fromUtf8(c.container));
        EXPECT_EQ(probed->codecName, QString::fromUtf8(c.codec));
        EXPECT_EQ(probed->sampleRate, 48000);
        EXPECT_EQ(probed->channels, 2);
        const auto decoded = decodeWithFfmpeg(QString::fromStdString(path));
        ASSERT_TRUE(decoded);
        if (probed->codecName == QStringLiteral("aac")) {
            // AAC comes in packets of 1024 frames, so the stated duration may be off by up to one
            // packet.
            EXPECT_NEAR(probed->durationSeconds, frames / kRate, 1024 / kRate);
            // Away from the encoder's priming and the end of the stream.
            for (std::size_t c = 0; c < 2; ++c) {
                const std::vector<float> samples = olbrix::test::channel(*decoded, 2, c);
                // Frames 4800 to 43200 of the 48333, that is from 0.1 to 0.9 seconds.
                const auto steady = std::span(samples).subspan(4800, 38400);
                // AAC is lossy, so pitch and level are compared here, not samples. The two
                // channels differ in both, which exposes a swap.
                EXPECT_NEAR(olbrix::test::estimateFrequency(steady, kRate), c == 0 ? 1000.0 : 500.0, 0.5);
                EXPECT_NEAR(olbrix::test::peak(steady), c == 0 ? 0.5f : 0.25f, 0.02f);
            }
        } else {
            EXPECT_EQ(probed->durationFrames, frames);
            // The decoder returns interleaved samples, two for each frame.
            ASSERT_EQ(decoded->size(), std::size_t(frames) * 2);
            // 101 shares no factor with the 48 frames of a 1 kHz period, so the samples checked
            // move through all its phases. Float PCM is stored unchanged, which is why exact
            // equality is asked for.
            for (std::int64_t i = 0; i < frames; i += 101) {
                ASSERT_EQ((*decoded)[i * 2], toneSample(i, 0)) << i;
                ASSERT_EQ((*decoded)[i * 2 + 1], toneSample(i, 1)) << i;
            }
        }
    }
}

// FFmpeg's format and codec libraries bring a hundred more: they load with the first AAC file, not
// with the program.
TEST_F(AudioFileTest, FfmpegsFormatAndCodecLibrariesLoadWithTheFirstAacFile)
{
    const auto needed = librariesNeededAtStart();
    // Shows that the walk over the dynamic section found real names; with an empty list the loop
    // below would pass without checking anything.
    EXPECT_TRUE(std::any_of(
        needed.begin(), needed.end(), [](const auto& name) { return name.starts_with("libc.so"); }));
    for (const auto& name : needed) {
        EXPECT_FALSE(name.starts_with("libavformat") || name.starts_with("libavcodec")) << name;
    }

    // The first use of AAC in this test, after the start-up list has been examined.
    AudioFile file(pathFor("first.m4a"), aacSettings(), CommonFormat::Float32, true);
    writeTone(file, 4800);
    file.close();
    EXPECT_FALSE(detail::mediaLibrariesMissing());
    EXPECT_TRUE(loaded("libavformat.so"));
    EXPECT_TRUE(loaded("libavcodec.so"));
    const auto probed = probeAudioFile(QString::fromStdString(pathFor("first.m4a")));
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->codecName, QStringLiteral("aac"));
}

TEST_F(AudioFileTest, RefusesSettingsItCannotWrite)
{
    // Consistent 16-bit integer PCM, so it is refused for the sample type and not for
    // contradictory settings.
    AudioSettings int16 = pcmSettings();
    int16[AVLinearPCMIsFloatKey] = false;
    int16[AVLinearPCMBitDepthKey] = std::int64_t(16);
    AudioSettings bigEndian = pcmSettings();
    bigEndian[AVLinearPCMIsBigEndianKey] = true;
    AudioSettings noRate = pcmSettings();
    noRate.erase(AVSampleRateKey);
    AudioSettings noChannels = pcmSettings();
    // A channel count that is present but zero gets a different message from a missing key, as the
    // table shows.
    noChannels[AVNumberOfChannelsKey] = std::int64_t(0);
    struct Case {
        const char* name;
        AudioSettings settings;
        const char* description;
    };
    const Case cases[] = {
        { "x.mp3", pcmSettings(),
            "cannot create \u201cx.mp3\u201d: the file type \u201cmp3\u201d is not supported" },
        { "x.m4a", pcmSettings(), "cannot create \u201cx.m4a\u201d: a .m4a file holds AAC only" },
        { "x.wav", aacSettings(), "cannot create \u201cx.wav\u201d: a .wav file holds linear PCM only" },
        { "x.caf", int16,
            "cannot create \u201cx.caf\u201d: only 32-bit little-endian float linear PCM is supported" },
        { "x.wav", bigEndian,
            "cannot create \u201cx.wav\u201d: only 32-bit little-endian float linear PCM is supported" },
        { "x.wav", noRate,
            "cannot create \u201cx.wav\u201d: the settings lack the format, sample rate or channel count" },
        { "x.wav", noChannels, "cannot create \u201cx.wav\u201d: the channel count is not supported" },
    };
    for (const Case& c : cases) {
        const std::string path = pathFor(c.name);
        // The constructor itself has to throw; nothing is written to the file here.
        EXPECT_EQ(
            expectThrows([&] { AudioFile(path, c.settings, CommonFormat::Float32, true); }), c.description);
        // Refusal must come before the file is created, or at least leave none behind.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path))) << c.name;
    }
    // The file settings are valid here; only the format of the buffers to be handed in is refused.
    EXPECT_EQ(expectThrows([&] { AudioFile(pathFor("y.wav"), pcmSettings(), CommonFormat::Int16, true); }),
        "cannot create \u201cy.wav\u201d: the processing format must be 32-bit float");
}

TEST_F(AudioFileTest, OpenFailureNamesTheReason)
{
    // The directory "missing" is never made, so opening fails in the operating system for each of
    // the three file types.
    for (const char* name : { "missing/x.wav", "missing/x.caf", "missing/x.m4a" }) {
        const std::string path = pathFor(name);
        const std::string description = expectThrows([&] {
            AudioFile(path, std::string(name).ends_with("m4a") ? aacSettings() : pcmSettings(),
                CommonFormat::Float32, true);
        });
        EXPECT_NE(description.find("No such file or directory"), std::string::npos) << description;
        // rfind() with position 0 can match only at the start, so this asks whether the text
        // begins that way. It also requires the bare file name, not the whole path.
        EXPECT_EQ(description.rfind("cannot create \u201cx.", 0), 0u) << description;
    }
}

TEST_F(AudioFileTest, InjectedWriteFaultKeepsWhatWasWrittenReadable)
{
    for (const char* name : { "fault.wav", "fault.caf", "fault.m4a" }) {
        SCOPED_TRACE(name);
        const std::string path = pathFor(name);
        const bool aac = std::string(name).ends_with("m4a");
        AudioFile file(path, aac ? aacSettings() : pcmSettings(), CommonFormat::Float32, true);
        // Blocks end at 4096, 8192 and 12288 frames. The third is the first to pass 10000, so it
        // fails.
        AudioFileFaults::failWritesBeyond(10000, "No space left on device");
        EXPECT_EQ(expectThrows([&] { writeTone(file, 48000); }),
            std::string("cannot write to \u201c") + name + "\u201d: No space left on device");
        EXPECT_EQ(file.length(), 8192); // two whole blocks went in before the one that failed
        // Closing happens while the fault is still set, and must still leave a readable file.
        file.close();
        AudioFileFaults::clear();

        const auto probed = probeAudioFile(QString::fromStdString(path));
        ASSERT_TRUE(probed);
        if (aac)
            EXPECT_NEAR(probed->durationSeconds, 8192 / kRate, 1024 / kRate);
        else
            EXPECT_EQ(probed->durationFrames, 8192);
    }
}

TEST_F(AudioFileTest, RealWriteErrorIsReportedAndTheFileStaysReadable)
{
    // A file-size limit makes the operating system refuse the write (root included).
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const std::string path = pathFor("limited.wav");
    std::string description;
    {
        AudioFile file(path, pcmSettings(), CommonFormat::Float32, true);
        // Only the soft limit is lowered. The hard limit stays, so the process may raise it again
        // afterwards.
        rlimit limited = previous;
        // A stereo float frame takes 8 bytes, so 64 KiB hold 8192 frames less the header. The
        // first block of 4096 fits whole and the second does not.
        limited.rlim_cur = 64 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        description = expectThrows([&] { writeTone(file, 48000); });
        file.close();
    }
    // The limit applies to the whole process, so it is lifted before anything else is checked.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(description, "cannot write to \u201climited.wav\u201d: File too large");
    const auto probed = probeAudioFile(QString::fromStdString(path));
    ASSERT_TRUE(probed);
    ASSERT_TRUE(probed->durationFrames);
    // At least the first block survives, and less than the 48000 frames asked for.
    EXPECT_GE(*probed->durationFrames, 4096);
    EXPECT_LT(*probed->durationFrames, 48000);
}

// An AAC take cut short keeps what was written, up to its last whole fragment (at most one second).
constexpr std::int64_t kFragmentFrames = 48000;
// The encoder's priming and the last block's padding, which the decoder also returns.
constexpr std::int64_t kCodecSlack = 2 * 1024;

// Frames per channel of the stereo file, or -1 when it cannot be decoded, which fails the lower
// bounds checked by the callers.
std::int64_t decodedFrames(const std::string& path)
{
    const auto samples = decodeWithFfmpeg(QString::fromStdString(path));
    return samples ? std::int64_t(samples->size() / 2) : -1;
}

TEST_F(AudioFileTest, AnAacTakeCutByAFullDiskStaysReadable)
{
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that
    // AudioFile can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const std::string path = pathFor("full.m4a");
    // Raised only after a block was accepted, so the block that failed is not counted.
    std::int64_t written = 0;
    std::string description;
    {
        AudioFile file(path, aacSettings(), CommonFormat::Float32, true);
        rlimit limited = previous;
        limited.rlim_cur = 160 * 1024; // about five seconds at 256 kb/s
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        description = expectThrows([&] {
            // Stops at twenty seconds, far past the limit, so a missing error fails the test and
            // does not loop forever. Each call starts the tone again at frame 0, which is harmless
            // as only lengths are checked.
            while (written < 20 * 48000) {
                writeTone(file, 4096);
                written += 4096;
            }
        });
        // Caught here so that the limit and the signal handler below are restored in any case.
        try {
            file.close(); // the index at the end cannot be written either
        } catch (const AudioFileError&) {
        }
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(description, "cannot write to \u201cfull.m4a\u201d: File too large");
    // More than two seconds must have gone in, so that at least one whole fragment can be expected
    // in the file.
    ASSERT_GT(written, 2 * 48000);
    const std::int64_t decoded = decodedFrames(path);
    EXPECT_GE(decoded, written - kFragmentFrames) << "written " << written;
    EXPECT_LE(decoded, written + kCodecSlack) << "written " << written;
    // The fragment the disk cut is gone whole: the length the file states is the one that decodes.
    const auto probed = probeAudioFile(QString::fromStdString(path));
    ASSERT_TRUE(probed);
    EXPECT_NEAR(probed->durationSeconds * 48000, double(decoded), double(kCodecSlack));
}

TEST_F(AudioFileTest, AnAacTakeOfAKilledProcessStaysReadable)
{
    const std::string path = pathFor("killed.m4a");
    int report[2];
    // The parent sends one byte through go for each block it wants; the child answers through
    // report with its running total.
    int go[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(go), 0);
    // The child opens the file itself, so the parent holds no copy of it that could finish it
    // later.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The recording process: writes one block each time the parent says so and reports how
        // much it handed to the file; the parent ends it mid-take.
        close(report[0]);
        // While the child held this end open, its read() below could never see the end of the pipe
        // if the parent went away.
        close(go[1]);
        try {
            AudioFile file(path, aacSettings(), CommonFormat::Float32, true);
            std::int64_t written = 0;
            char next = 0;
            while (read(go[0], &next, 1) == 1) {
                writeTone(file, 4096);
                written += 4096;
                // Sent after writeTone() has returned, so the parent's total counts only blocks
                // the file has accepted.
                if (write(report[1], &written, sizeof written) != sizeof written)
                    _exit(2);
            }
        } catch (...) {
            // _exit() skips the parent's inherited exit handlers and objects, among them the
            // temporary directory, which the child would otherwise delete.
            _exit(1);
        }
        // Reached when the pipe ends before the kill. Codes 1 to 3 tell the early exits apart.
        _exit(3);
    }
    // With the child's ends closed here, a child that dies makes read() return 0 and the assertion
    // fail, where it would otherwise block.
    close(report[1]);
    close(go[0]);
    std::int64_t written = 0;
    // 3.5 seconds are 168000 frames, so the loop stops after 42 blocks, at 172032.
    while (written < std::int64_t(3.5 * 48000)) {
        ASSERT_EQ(write(go[1], "w", 1), 1);
        ASSERT_EQ(read(report[0], &written, sizeof written), ssize_t(sizeof written));
    }
    // Having reported, the child is between blocks or waiting for the next byte. SIGKILL cannot be
    // caught, so neither close() nor a destructor runs.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(report[0]);
    close(go[1]);
    // A child that left by itself would have finished its file, and the test would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const std::int64_t decoded = decodedFrames(path);
    // With 172032 frames written, at least 124032 have to decode: up to one fragment of a second
    // may be lost.
    EXPECT_GE(decoded, written - kFragmentFrames) << "written " << written;
    EXPECT_LE(decoded, written + kCodecSlack) << "written " << written;
}

TEST_F(AudioFileTest, ClosedFileRefusesWritesAndClosesOnce)
{
    const std::string path = pathFor("closed.wav");
    AudioFile file(path, pcmSettings(), CommonFormat::Float32, true);
    writeTone(file, 100);
    file.close();
    // The second close must do nothing and not throw.
    file.close();
    EXPECT_EQ(expectThrows([&] { writeTone(file, 1); }),
        "cannot write to \u201cclosed.wav\u201d: the file is closed");
    // Differs from the file's processing format in the channel count alone.
    auto mono = PCMBuffer::make(*AudioFormat::make(CommonFormat::Float32, kRate, 1, true), 16);
    mono->setFrameLength(16);
    AudioFile other(pathFor("other.wav"), pcmSettings(), CommonFormat::Float32, true);
    EXPECT_EQ(expectThrows([&] { other.write(*mono); }),
        "cannot write to \u201cother.wav\u201d: the buffer is not in the file's processing format");
}
