/*
 * Puts an exception into words for two readers: failureDescription serves the user,
 * technicalDescription the log. Both find out by dynamic_cast which of the engine's error types
 * they were given, take the first match and fall back to what(). For the user, tap, output and
 * input errors each go to a helper that picks the phrase, statusMeaning covers the statuses that
 * read the same everywhere, and free text loses its bracketed codes in withoutCodes.
 */
#include "app/chain/MixFailure.h"

#include "audio/CoreAudioError.h"
#include "audio/DeviceInputSession.h"
#include "audio/MultiOutputDevice.h"
#include "audio/ProcessTapSession.h"
#include "core/Error.h"
#include "platform/engine/EngineError.h"
#include "platform/hal/Status.h"

#include <QRegularExpression>

namespace olbrix {

namespace {

const QString kNoAnswer = QStringLiteral("the audio server does not answer");

// What a status of the audio server means to the user, where it means the same whatever was asked.
std::optional<QString> statusMeaning(std::int32_t status)
{
    switch (status) {
    case hal::kNotRunningError:
        return kNoAnswer;
    case hal::kBadDeviceError:
        return QStringLiteral("the device is gone");
    default:
        return std::nullopt;
    }
}

QString tapFailure(const ProcessTapSession::SessionError& error)
{
    // Asked before the status, since this case has its own wording whatever status the error
    // carries.
    if (error.isNoTapStream())
        return QStringLiteral("the tap's audio does not match what the mix reads");
    if (const auto meaning = statusMeaning(error.status()))
        return *meaning;
    const QString& call = error.call();
    // Here the wording depends on the call: kBadObjectError while creating the tap reads "not
    // running", whereas failureDescription says "it is gone" when a plain read fails with it.
    if (call == QLatin1String("AudioHardwareCreateProcessTap")) {
        if (error.status() == hal::kBadObjectError)
            return QStringLiteral("not running");
        if (error.status() == hal::kCapturePermissionDeniedError)
            return QStringLiteral("capture permission was refused");
        return QStringLiteral("the audio server could not tap it");
    }
    if (call == QLatin1String("AudioHardwareCreateAggregateDevice"))
        return QStringLiteral("the audio server could not build its capture device");
    return QStringLiteral("the audio server could not start its capture");
}

QString outputFailure(const MultiOutputDevice::DeviceError& error)
{
    // Only an osStatus error has its status put into words; the other kinds bring their own
    // description.
    if (error.kind() != MultiOutputDevice::DeviceError::Kind::osStatus)
        return error.description();
    if (const auto meaning = statusMeaning(error.status()))
        return *meaning;
    return QStringLiteral("the audio server could not build the output device");
}

QString inputFailure(const DeviceInputSession::SessionError& error)
{
    using Kind = DeviceInputSession::SessionError::Kind;
    switch (error.kind()) {
    case Kind::setDeviceFailed:
        return QStringLiteral("the input device could not be chosen");
    case Kind::engineStart:
        return QStringLiteral("the input device could not be started");
    case Kind::noInputUnit:
        return QStringLiteral("the input could not be opened");
    case Kind::formatUnavailable:
        return QStringLiteral("its audio format could not be read");
    // Leaves the switch for the return below it, which therefore also answers for a kind without a
    // case.
    case Kind::converterUnavailable:
        break;
    }
    return QStringLiteral("its rate could not be converted");
}

// A text of the platform's or a plug-in's may carry a status in brackets: the words are kept.
QString withoutCodes(QString text)
{
    // Takes the spaces before the bracket too: "Cannot open (OSStatus error -50.)" becomes "Cannot
    // open". A bare "(-50)" goes as well, but "(2 channels)" stays, because the number must end
    // the bracket. Static, so the pattern is built once.
    static const QRegularExpression code(QStringLiteral("\\s*\\((?:[^()]*\\serror\\s)?-?\\d+\\.?\\)"));
    return text.remove(code);
}

} // namespace

QString failureDescription(const std::exception& error)
{
    // The first match returns, so the specific types stay ahead of Error: a general branch placed
    // higher could take an error that has a better phrase further down.
    if (const auto* tap = dynamic_cast<const ProcessTapSession::SessionError*>(&error))
        return tapFailure(*tap);
    if (const auto* output = dynamic_cast<const MultiOutputDevice::DeviceError*>(&error))
        return outputFailure(*output);
    if (const auto* input = dynamic_cast<const DeviceInputSession::SessionError*>(&error))
        return inputFailure(*input);
    if (const auto* read = dynamic_cast<const CoreAudioError*>(&error)) {
        if (const auto meaning = statusMeaning(read->status()))
            return *meaning;
        return read->status() == hal::kBadObjectError
            ? QStringLiteral("it is gone")
            : QStringLiteral("the audio server could not describe it");
    }
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return withoutCodes(own->description());
    if (const auto* platform = dynamic_cast<const engine::EngineError*>(&error))
        return withoutCodes(QString::fromStdString(platform->description()));
    return withoutCodes(QString::fromUtf8(error.what()));
}

QString technicalDescription(const std::exception& error)
{
    // The same kind of search as in failureDescription, but the text is passed on whole, with
    // nothing reworded or stripped.
    if (const auto* tap = dynamic_cast<const ProcessTapSession::SessionError*>(&error))
        return tap->description();
    if (const auto* output = dynamic_cast<const MultiOutputDevice::DeviceError*>(&error))
        return output->description();
    if (const auto* read = dynamic_cast<const CoreAudioError*>(&error))
        return read->description();
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    if (const auto* platform = dynamic_cast<const engine::EngineError*>(&error))
        return QString::fromStdString(platform->description());
    return QString::fromUtf8(error.what());
}

} // namespace olbrix
