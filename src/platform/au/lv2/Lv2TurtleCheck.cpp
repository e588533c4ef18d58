/*
 * Parses a Turtle file with serd for its errors alone, keeping no statements. turtleFault() gives
 * the reader just an error sink, whose handle is a FirstError on its own stack; the sink fills it
 * during the read, and its text is preferred to the returned status.
 */
#include "platform/au/lv2/Lv2TurtleCheck.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <serd/serd.h>

namespace au::lv2 {

namespace {

struct FirstError {
    std::optional<std::string> text;
};

SerdStatus onError(void* handle, const SerdError* error)
{
    auto& first = *static_cast<FirstError*>(handle);
    // Later errors may only follow from the first, so they are dropped.
    if (first.text)
        return SERD_SUCCESS;
    char message[256];
    va_list args;
    // Formatting uses up the list, so a copy is used.
    va_copy(args, *error->args);
    std::vsnprintf(message, sizeof message, error->fmt, args);
    va_end(args);
    std::string said = message;
    while (!said.empty() && (said.back() == '\n' || said.back() == ' '))
        said.pop_back();
    first.text
        = "line " + std::to_string(error->line) + ", column " + std::to_string(error->col) + ": " + said;
    return SERD_SUCCESS;
}

} // namespace

std::optional<std::string> turtleFault(const std::string& file)
{
    const std::string refusal = "its file " + file + " is not valid Turtle (";
    FirstError first;
    const std::unique_ptr<SerdReader, void (*)(SerdReader*)> reader(
        serd_reader_new(SERD_TURTLE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), serd_reader_free);
    serd_reader_set_error_sink(reader.get(), onError, &first);
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream)
        return "its file " + file + " cannot be read";
    const SerdStatus status = serd_reader_read_file_handle(
        reader.get(), stream, reinterpret_cast<const std::uint8_t*>(file.c_str()));
    std::fclose(stream);
    if (first.text)
        return refusal + *first.text + ")";
    // Reached when no message was recorded; SERD_FAILURE is non-fatal and passes like success.
    if (status != SERD_SUCCESS && status != SERD_FAILURE)
        return refusal + reinterpret_cast<const char*>(serd_strerror(status)) + ")";
    return std::nullopt;
}

} // namespace au::lv2
