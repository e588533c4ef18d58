#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <optional>
#include <vector>

namespace olbrix::test {

// A mark as a reader sees it on a rendered window: a word, a glyph, a symbol or a dot, with its
// ink (the colour of its pixels that stands out most) against the flat colour around it.
struct InkMark {
    QRect box;
    // How many of the box's pixels it covers.
    int pixels = 0;
    // All of it lies along one of its box's diagonals: a stroke, like a dash of a wire.
    bool straight = false;
    QColor ink;
    QColor background;
    double ratio = 1.0;
    // A symbol, or a line of large text (kLargeTextHeight pixels from its top to its lowest
    // descender, as 24-pixel text is): 3:1 is enough there.
    bool large = false;

    static constexpr int kLargeTextHeight = 20;
    double required() const { return large ? 3.0 : 4.5; }
    // How far it reads beyond (above 1) or short of (below 1) what it needs.
    double margin() const { return ratio / required(); }
};

// Every mark that a reader reads in `area` of `image` (the whole image when empty): lines of text
// and symbols. Sizes are logical pixels, whatever the image's device pixel ratio; render at twice
// the size to measure small text, whose thinnest strokes at one pixel per point are partly
// background and never show their colour. Backgrounds are the regions of one colour (neighbours
// within a step of 2 per channel, so gradients count) of at least 150 pixels; a mark is a
// connected group of the pixels between them, 4 to 48 pixels tall, that is neither a thin line (2
// pixels wide or high), a hollow outline nor a solid bar (four times as long as it is thick, like
// a meter's track). Of those, glyphs that stand beside each other on a line (the same top or
// baseline, close together, under 16 pixels tall) make one line of text, whose ink is the
// strongest of theirs; a mark alone (and any taller one: a symbol, a glyph of large text) is a
// symbol when it is at least 8 pixels each way, fills a fifth of its box and is no
// straight stroke; what is neither — a rounded corner, a dash of a wire — is decoration, and left
// out. Pure.
std::vector<InkMark> inkMarks(const QImage& image, const QRect& area = {});

// The mark that reads worst for what it needs (lowest margin), if any.
std::optional<InkMark> worstMark(const std::vector<InkMark>& marks);

} // namespace olbrix::test
