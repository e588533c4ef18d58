#pragma once

#include "platform/au/Parameter.h"

#include <string>
#include <vector>

namespace au {

// One control of a unit's own editor, placed in the editor's coordinates and bound to a
// parameter of the unit.
struct EditorControl {
    enum class Kind { knob, slider, toggle };

    Kind kind = Kind::knob;
    ParameterAddress parameter = 0;
    std::string caption;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A unit's own editor, described rather than built: this layer has no widgets, so the user
// interface turns the description into a view of the given size. A unit without an editor of
// its own answers its view request with none, and the caller shows the generic editor.
class ViewFactory {
public:
    virtual ~ViewFactory() = default;

    virtual int preferredWidth() const = 0;
    virtual int preferredHeight() const = 0;
    virtual const std::vector<EditorControl>& controls() const = 0;
};

// The editor description every built-in effect with an editor of its own uses.
class LayoutViewFactory final : public ViewFactory {
public:
    LayoutViewFactory(int width, int height, std::vector<EditorControl> controls)
        : m_width(width)
        , m_height(height)
        , m_controls(std::move(controls))
    {
    }

    int preferredWidth() const override { return m_width; }
    int preferredHeight() const override { return m_height; }
    const std::vector<EditorControl>& controls() const override { return m_controls; }

private:
    int m_width;
    int m_height;
    std::vector<EditorControl> m_controls;
};

} // namespace au
