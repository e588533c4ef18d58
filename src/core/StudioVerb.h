#pragma once

#include <variant>

namespace olbrix {

// What one MIDI event asks of the application.
class StudioVerb {
public:
    // Gain (linear, 0 to 2) of the strip-th source of the mix, counting from 1.
    struct SetGain {
        int strip;
        float gain;
        friend bool operator==(const SetGain&, const SetGain&) = default;
    };
    // Bypass of Main's insert at `index`, counting from 0.
    struct BypassSlot {
        int index;
        bool bypassed;
        friend bool operator==(const BypassSlot&, const BypassSlot&) = default;
    };
    // The preset at `index` of the sorted preset-name list.
    struct RecallPreset {
        int index;
        friend bool operator==(const RecallPreset&, const RecallPreset&) = default;
    };
    struct ToggleEngage {
        friend bool operator==(const ToggleEngage&, const ToggleEngage&) = default;
    };
    struct ToggleRecord {
        friend bool operator==(const ToggleRecord&, const ToggleRecord&) = default;
    };
    using Case = std::variant<SetGain, BypassSlot, RecallPreset, ToggleEngage, ToggleRecord>;

    explicit StudioVerb(Case value)
        : m_case(value)
    {
    }
    static StudioVerb setGain(int strip, float gain) { return StudioVerb(SetGain { strip, gain }); }
    static StudioVerb bypassSlot(int index, bool bypassed)
    {
        return StudioVerb(BypassSlot { index, bypassed });
    }
    static StudioVerb recallPreset(int index) { return StudioVerb(RecallPreset { index }); }
    static StudioVerb toggleEngage() { return StudioVerb(ToggleEngage {}); }
    static StudioVerb toggleRecord() { return StudioVerb(ToggleRecord {}); }

    const Case& value() const { return m_case; }
    template <typename T> const T* as() const { return std::get_if<T>(&m_case); }

    friend bool operator==(const StudioVerb&, const StudioVerb&) = default;

private:
    Case m_case;
};

} // namespace olbrix
