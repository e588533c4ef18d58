#include "ui/tools/CaptureSourceKey.h"

namespace olbrix {
namespace {

template <class... F> struct Overloaded : F... {
    using F::operator()...;
};

} // namespace

QString captureSourceKey(const CaptureController::Source& source)
{
    return std::visit(
        Overloaded {
            [](const CaptureController::TestTone&) { return QStringLiteral("tone"); },
            [](const CaptureController::SystemMix&) { return QStringLiteral("sys"); },
            [](const CaptureController::App& a) { return QStringLiteral("app:%1").arg(a.processID); },
            [](const CaptureController::InputDevice& d) { return QStringLiteral("dev:%1").arg(d.deviceID); },
        },
        source);
}

} // namespace olbrix
