/*
 * Defines FFmpeg functions under their own names, so that callers link to these and not to the
 * libraries. Each one passes its arguments to forward(), which looks up the real function by name
 * in a library opened with dlopen and keeps the pointer for later calls. Both libraries are opened
 * together the first time either is needed. When a function cannot be found, the caller gets a
 * failure value that fits the return type, and mediaLibrariesMissing() tells why a library did not
 * load.
 */
#include "platform/engine/MediaLibraries.h"

#include <dlfcn.h>
#include <type_traits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/macros.h>
}

namespace engine::detail {

namespace {

enum class Library { codec, format };

// A handle is null when its library could not be opened; `failure` then holds the reason for the
// first one that failed.
struct Loaded {
    void* codec = nullptr;
    void* format = nullptr;
    std::string failure;
};

const Loaded& loaded()
{
    // Never closed: a unit of theirs may be in use until the process ends.
    static const Loaded libraries = [] {
        Loaded made;
        const auto open = [&made](const char* name) -> void* {
            // RTLD_NOW makes unresolved symbols fail here, where the reason can be kept, and not
            // in the middle of a later call. RTLD_LOCAL keeps the library's names out of the
            // global scope; dlsym still finds them through the handle.
            void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (!handle && made.failure.empty()) {
                // dlerror describes the latest failure, so it is read before the next dlopen can
                // replace the text.
                const char* why = dlerror();
                made.failure = why ? why : std::string(name) + " cannot be loaded";
            }
            return handle;
        };
        // The major version comes from the headers this is compiled with, because FFmpeg keeps its
        // struct layouts and signatures compatible only within one major version.
        made.codec = open("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR));
        made.format = open("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR));
        return made;
    }();
    return libraries;
}

template <typename Result> Result unavailable()
{
    // Integer results become a negative error code, which callers already test for with FFmpeg's
    // functions; void functions simply do nothing.
    if constexpr (std::is_void_v<Result>)
        return;
    else if constexpr (std::is_pointer_v<Result>)
        return nullptr;
    else
        return Result(AVERROR(ENOSYS));
}

// Calls the library's own `name`, found once; `Function` (this file's definition of it) gives the type.
template <auto Function, typename... Args> auto forward(Library library, const char* name, Args... args)
{
    using Pointer = decltype(Function);
    // `Function` is a template argument so that each FFmpeg function gets its own instantiation
    // and thus its own static pointer. Were only the signature to count, av_read_frame and
    // av_write_frame would share whichever pointer was found first.
    static const auto real = [library, name] {
        void* handle = library == Library::codec ? loaded().codec : loaded().format;
        // Searching through the handle finds the library's function and not the one of the same
        // name defined below, which would call itself without end.
        return handle ? reinterpret_cast<Pointer>(dlsym(handle, name)) : nullptr;
    }();
    if (!real)
        return unavailable<decltype(real(args...))>();
    return real(args...);
}

} // namespace

std::optional<std::string> mediaLibrariesMissing()
{
    // One library missing is enough to report a failure, even though functions of the other are
    // still forwarded.
    const Loaded& libraries = loaded();
    if (libraries.codec && libraries.format)
        return std::nullopt;
    return libraries.failure;
}

} // namespace engine::detail

using engine::detail::forward;
using engine::detail::Library;

// The name once: the function this file defines and the one it looks up are the same.
#define OLBRIX_FORWARD(library, name, ...) (forward<&(name)>((library), #name __VA_OPT__(, ) __VA_ARGS__))

extern "C" {

// libavcodec

AVPacket* av_packet_alloc(void)
{
    // There are no arguments here, so __VA_OPT__ leaves out the comma after the name.
    return OLBRIX_FORWARD(Library::codec, av_packet_alloc);
}

void av_packet_free(AVPacket** packet)
{
    // C++ lets a void function return a void expression, so the same macro serves functions with
    // and without a result.
    return OLBRIX_FORWARD(Library::codec, av_packet_free, packet);
}

void av_packet_rescale_ts(AVPacket* packet, AVRational from, AVRational to)
{
    return OLBRIX_FORWARD(Library::codec, av_packet_rescale_ts, packet, from, to);
}

void av_packet_unref(AVPacket* packet)
{
    return OLBRIX_FORWARD(Library::codec, av_packet_unref, packet);
}

AVCodecContext* avcodec_alloc_context3(const AVCodec* codec)
{
    return OLBRIX_FORWARD(Library::codec, avcodec_alloc_context3, codec);
}

const AVCodec* avcodec_find_encoder_by_name(const char* name)
{
    return OLBRIX_FORWARD(Library::codec, avcodec_find_encoder_by_name, name);
}

void avcodec_free_context(AVCodecContext** context)
{
    return OLBRIX_FORWARD(Library::codec, avcodec_free_context, context);
}

int avcodec_open2(AVCodecContext* context, const AVCodec* codec, AVDictionary** options)
{
    return OLBRIX_FORWARD(Library::codec, avcodec_open2, context, codec, options);
}

int avcodec_parameters_copy(AVCodecParameters* to, const AVCodecParameters* from)
{
    return OLBRIX_FORWARD(Library::codec, avcodec_parameters_copy, to, from);
}

int avcodec_parameters_from_context(AVCodecParameters* parameters, const AVCodecContext* context)
{
    return OLBRIX_FORWARD(Library::codec, avcodec_parameters_from_context, parameters, context);
}

int avcodec_receive_packet(AVCodecContext* context, AVPacket* packet)
{
    return OLBRIX_FORWARD(Library::codec, avcodec_receive_packet, context, packet);
}

int avcodec_send_frame(AVCodecContext* context, const AVFrame* frame)
{
    return OLBRIX_FORWARD(Library::codec, avcodec_send_frame, context, frame);
}

// libavformat

int av_interleaved_write_frame(AVFormatContext* context, AVPacket* packet)
{
    return OLBRIX_FORWARD(Library::format, av_interleaved_write_frame, context, packet);
}

int av_read_frame(AVFormatContext* context, AVPacket* packet)
{
    return OLBRIX_FORWARD(Library::format, av_read_frame, context, packet);
}

int av_write_frame(AVFormatContext* context, AVPacket* packet)
{
    return OLBRIX_FORWARD(Library::format, av_write_frame, context, packet);
}

int av_write_trailer(AVFormatContext* context)
{
    return OLBRIX_FORWARD(Library::format, av_write_trailer, context);
}

int avformat_alloc_output_context2(
    AVFormatContext** context, const AVOutputFormat* format, const char* formatName, const char* fileName)
{
    // When the library is missing, `*context` is not written, so callers must go by the returned
    // code.
    return OLBRIX_FORWARD(
        Library::format, avformat_alloc_output_context2, context, format, formatName, fileName);
}

void avformat_close_input(AVFormatContext** context)
{
    return OLBRIX_FORWARD(Library::format, avformat_close_input, context);
}

int avformat_find_stream_info(AVFormatContext* context, AVDictionary** options)
{
    return OLBRIX_FORWARD(Library::format, avformat_find_stream_info, context, options);
}

void avformat_free_context(AVFormatContext* context)
{
    return OLBRIX_FORWARD(Library::format, avformat_free_context, context);
}

AVStream* avformat_new_stream(AVFormatContext* context, const AVCodec* codec)
{
    return OLBRIX_FORWARD(Library::format, avformat_new_stream, context, codec);
}

int avformat_open_input(
    AVFormatContext** context, const char* url, const AVInputFormat* format, AVDictionary** options)
{
    return OLBRIX_FORWARD(Library::format, avformat_open_input, context, url, format, options);
}

int avformat_write_header(AVFormatContext* context, AVDictionary** options)
{
    return OLBRIX_FORWARD(Library::format, avformat_write_header, context, options);
}

int avio_closep(AVIOContext** context)
{
    return OLBRIX_FORWARD(Library::format, avio_closep, context);
}

void avio_flush(AVIOContext* context)
{
    return OLBRIX_FORWARD(Library::format, avio_flush, context);
}

int avio_open(AVIOContext** context, const char* url, int flags)
{
    return OLBRIX_FORWARD(Library::format, avio_open, context, url, flags);
}

int64_t avio_seek(AVIOContext* context, int64_t offset, int whence)
{
    // The error code is widened to 64 bits and stays negative, so it cannot be taken for a
    // position.
    return OLBRIX_FORWARD(Library::format, avio_seek, context, offset, whence);
}

} // extern "C"
