/*
 * Looks up the fixed texts and symbol name for a source by using the variant's index as the row
 * number in a compile-time table. The rows must therefore stand in the order of the variant's
 * alternatives, which the static assertions below check while compiling.
 */
#include "ui/widgets/SourceKindLook.h"

#include <algorithm>
#include <array>

namespace olbrix {

namespace {

// In the order of SourceKind's alternatives.
constexpr std::array<SourceKindLook, std::variant_size_v<SourceKind>> kLooks { {
    { u"System mix", u"waveform", u"SYS", u"SYS", u"INPUTS \u00B7 System Mix",
        u"The whole system, tapped once. Engaged, the direct path is muted and OLBRIX re-emits "
        u"\u2014 otherwise you would hear it twice, raw and processed." },
    { u"App", u"app", u"APP", u"AP", u"INPUTS \u00B7 App Source",
        u"Per-app capture. No driver, no aggregate \u2014 the app just reports here, and its "
        u"assignment decides where it lands." },
    { u"Input device", u"mic", u"HW", u"HW", u"INPUTS \u00B7 Hardware In",
        u"Analog in. Converter delay is fixed and no bypass takes it away; the inserts on the "
        u"destination are the part you can trade." },
} };

static_assert(std::holds_alternative<SystemMixSource>(SourceKind(std::in_place_index<0>))
    && std::holds_alternative<AppSource>(SourceKind(std::in_place_index<1>))
    && std::holds_alternative<InputDeviceSource>(SourceKind(std::in_place_index<2>)));
constexpr bool complete(const SourceKindLook& look)
{
    return !look.name.isEmpty() && !look.symbol.isEmpty() && !look.tag.isEmpty() && !look.mark.isEmpty()
        && !look.heading.isEmpty() && !look.note.isEmpty();
}
// The array takes its size from the variant, so an alternative added without a row leaves a
// value-initialised row of empty strings, and this stops the build.
static_assert(std::all_of(kLooks.begin(), kLooks.end(), complete), "every kind of source has a look");

} // namespace

const SourceKindLook& sourceKindLook(const SourceKind& kind)
{
    return kLooks[kind.index()];
}

} // namespace olbrix
