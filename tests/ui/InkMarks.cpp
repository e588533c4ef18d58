/*
 * Finds the text and symbols in a rendered image and measures how strongly each stands out from
 * the colour around it. inkMarks() first joins like-coloured neighbours into regions and calls the
 * big ones flat, then flood-fills what lies between them into groups, drops groups shaped like
 * lines, frames or bars, and gives the rest an ink and a background. readMarks() then merges
 * glyphs into lines of text and leaves out what is neither text nor symbol. All of this runs in
 * device pixels, with limits scaled by Sizes; only the finished marks are turned back into logical
 * pixels.
 */
#include "InkMarks.h"

#include "ui/widgets/Contrast.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numeric>

namespace olbrix::test {

namespace {

// The largest difference per channel at which two neighbouring pixels still count as one colour.
// The shares below are fractions of a box's area, except kBarLength, a ratio of sides, and
// kStraightShare, a fraction of a mark's pixels.
constexpr int kColourStep = 2;
constexpr double kOutlineFill = 0.2;
constexpr double kHollow = 0.05;
constexpr double kBarFill = 0.85;
constexpr int kBarLength = 4;
constexpr double kSymbolFill = 0.2;
constexpr double kStraightShare = 0.9;

// The sizes the rules speak of, in logical pixels, as device pixels of the image.
struct Sizes {
    // Lengths grow with the scale and the area with its square: at scale 2 a flat region needs 600
    // pixels and a line is up to 4 thick. Fractions are cut off, so at 1.5 the area is 337.
    explicit Sizes(double scale)
        : flatArea(int(150 * scale * scale))
        , minHeight(int(4 * scale))
        , maxHeight(int(48 * scale))
        , lineThickness(int(2 * scale))
        , outlineSide(int(12 * scale))
        , frameDepth(int(3 * scale))
        , symbolSide(int(8 * scale))
        , lineSlack(int(1 * scale))
        , nearGap(int(3 * scale))
        , largeText(int(InkMark::kLargeTextHeight * scale))
        , largeGlyph(int(16 * scale))
        , strokeReach(2.0 * scale)
    {
    }
    int flatArea, minHeight, maxHeight, lineThickness, outlineSide, frameDepth, symbolSide, lineSlack,
        nearGap, largeText, largeGlyph;
    double strokeReach;
};

bool close(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= kColourStep && std::abs(qGreen(a) - qGreen(b)) <= kColourStep
        && std::abs(qBlue(a) - qBlue(b)) <= kColourStep;
}

// Disjoint sets of indices 0 to count - 1, each starting alone. Joining hangs the smaller set
// under the larger and root() shortens the path as it climbs, which keeps lookups quick over a
// whole image. A set's size is kept up to date only at its root, so size() looks there.
class Regions {
public:
    explicit Regions(int count)
        : m_parent(std::size_t(count))
        , m_size(std::size_t(count), 1)
    {
        std::iota(m_parent.begin(), m_parent.end(), 0);
    }
    int root(int i)
    {
        while (m_parent[std::size_t(i)] != i) {
            m_parent[std::size_t(i)] = m_parent[std::size_t(m_parent[std::size_t(i)])];
            i = m_parent[std::size_t(i)];
        }
        return i;
    }
    void join(int a, int b)
    {
        a = root(a);
        b = root(b);
        if (a == b)
            return;
        if (m_size[std::size_t(a)] < m_size[std::size_t(b)])
            std::swap(a, b);
        m_parent[std::size_t(b)] = a;
        m_size[std::size_t(a)] += m_size[std::size_t(b)];
    }
    int size(int i) { return m_size[std::size_t(root(i))]; }

private:
    std::vector<int> m_parent;
    std::vector<int> m_size;
};

bool isLine(const QRect& box, const Sizes& z)
{
    // One thin side is enough, so a short stub counts as a line as much as a long divider does.
    return std::min(box.width(), box.height()) <= z.lineThickness;
}

// A frame: nothing of it lies inside, away from its edges (a button's or a card's border, whose
// text is a mark of its own), or it covers too little of its box to be a glyph.
bool isOutline(const QRect& box, const std::vector<QPoint>& points, const Sizes& z)
{
    if (box.width() <= z.outlineSide || box.height() <= z.outlineSide)
        return false;
    if (double(points.size()) / (double(box.width()) * box.height()) < kOutlineFill)
        return true;
    // Small frames pass the fill test above and are caught here. A 14×14 frame one pixel thick has
    // 52 pixels, 0.27 of its box, but none in the 8×8 inside, where fewer than 3.2 make it an
    // outline.
    const QRect inside = box.adjusted(z.frameDepth, z.frameDepth, -z.frameDepth, -z.frameDepth);
    const auto within
        = std::count_if(points.begin(), points.end(), [&](const QPoint& p) { return inside.contains(p); });
    return double(within) < kHollow * double(inside.width()) * inside.height();
}

// A solid stripe, four times as long as it is thick: a meter's track, a fader's groove.
bool isBar(const QRect& box, int pixels)
{
    // Matters for stripes too small to be flat: at scale 1 a solid 24×6 one has 144 pixels, under
    // the 150 needed, and is dropped here because 24 is four times 6.
    const int thin = std::min(box.width(), box.height()), longer = std::max(box.width(), box.height());
    return longer >= kBarLength * thin && double(pixels) / (double(box.width()) * box.height()) >= kBarFill;
}

double fill(const InkMark& mark)
{
    return double(mark.pixels) / (double(mark.box.width()) * mark.box.height());
}

bool isSymbol(const InkMark& mark, const Sizes& z)
{
    return mark.box.width() >= z.symbolSide && mark.box.height() >= z.symbolSide && fill(mark) >= kSymbolFill
        && !mark.straight;
}

// Whether nearly every pixel lies within reach of one diagonal of `box` (box coordinates).
bool alongADiagonal(const std::vector<QPoint>& points, const QRect& box, const Sizes& z)
{
    // Measured between pixel centres, hence the - 1. A single pixel has no diagonal and counts as
    // straight, which also avoids dividing by zero below.
    const double w = box.width() - 1, h = box.height() - 1, length = std::hypot(w, h);
    if (length <= 0)
        return true;
    int falling = 0, rising = 0;
    for (const QPoint& p : points) {
        const double x = p.x() - box.left(), y = p.y() - box.top();
        // Distance of the pixel from the diagonal running down to the right, then from the one
        // running up. In an 8×8 box the top right pixel (7, 0) is 4.9 from the first and 0 from
        // the second.
        falling += std::abs(h * x - w * y) / length <= z.strokeReach;
        rising += std::abs(h * x + w * y - w * h) / length <= z.strokeReach;
    }
    return std::max(falling, rising) >= kStraightShare * double(points.size());
}

// Another mark on the same line of text: top or baseline level with it, close beside it, of a
// like height.
bool besideOnALine(const InkMark& a, const InkMark& b, const Sizes& z)
{
    const QRect& p = a.box;
    const QRect& q = b.box;
    const bool level
        = std::abs(p.bottom() - q.bottom()) <= z.lineSlack || std::abs(p.top() - q.top()) <= z.lineSlack;
    // Empty pixels between the boxes, negative when they overlap sideways, which also passes. Two
    // 10-pixel glyphs may stand up to 10 apart, as the taller height outweighs nearGap.
    const int gap = std::max(q.left() - p.right(), p.left() - q.right()) - 1;
    const int near = std::max(z.nearGap, std::max(p.height(), q.height()));
    const double heights = double(std::max(p.height(), q.height())) / std::min(p.height(), q.height());
    // Taller marks stand alone: a symbol or a glyph of large text, both read at 3:1.
    const bool glyphs = p.height() < z.largeGlyph && q.height() < z.largeGlyph;
    return glyphs && level && gap <= near && heights <= 2.5;
}

// A line of text reads as a whole: glyphs beside each other on a line become one mark, whose ink
// is the strongest of theirs (a small glyph's thin strokes never reach the text's full colour).
std::vector<InkMark> readMarks(const std::vector<InkMark>& all, const Sizes& z)
{
    Regions lines(int(all.size()));
    std::vector<char> keep(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        // A mark is kept for being a symbol or for having a neighbour on its line. Joins chain, so
        // the first and last glyph of a long line end up in one set though they are far apart.
        keep[i] = keep[i] || isSymbol(all[i], z);
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            if (besideOnALine(all[i], all[j], z)) {
                lines.join(int(i), int(j));
                keep[i] = keep[j] = true;
            }
        }
    }
    std::map<int, InkMark> merged;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!keep[i])
            continue;
        const auto [it, fresh] = merged.try_emplace(lines.root(int(i)), all[i]);
        if (fresh) {
            it->second.large = true; // a symbol, unless a glyph joins it below
            continue;
        }
        InkMark& line = it->second;
        const InkMark& glyph = all[i];
        line.box |= glyph.box;
        line.pixels += glyph.pixels;
        line.straight = false;
        // Judged on the joined box, since ascenders and descenders of different glyphs together
        // make the line's height. This also takes back the flag set for the first glyph.
        line.large = line.box.height() >= z.largeText;
        // Ink, background and ratio move together, so the ratio always belongs to the two colours
        // reported with it.
        if (glyph.ratio > line.ratio) {
            line.ratio = glyph.ratio;
            line.ink = glyph.ink;
            line.background = glyph.background;
        }
    }
    std::vector<InkMark> read;
    for (auto& [root, mark] : merged)
        read.push_back(mark);
    return read;
}

} // namespace

std::vector<InkMark> inkMarks(const QImage& image, const QRect& area)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const double scale = image.devicePixelRatio();
    const Sizes z(scale);
    // Rounds outwards, so a fractional scale does not cut off pixels at the edge of the area.
    // Cropping to the image follows, and an area wholly outside it yields no marks.
    const QRect asked = QRectF(QPointF(area.topLeft()) * scale, QSizeF(area.size()) * scale).toAlignedRect();
    const QRect r = (area.isEmpty() ? rgb.rect() : asked).intersected(rgb.rect());
    const int w = r.width(), h = r.height();
    if (w <= 0 || h <= 0)
        return {};
    std::vector<QRgb> pixels(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(r.top() + y)) + r.left();
        std::copy(line, line + w, pixels.begin() + std::ptrdiff_t(y) * w);
    }
    const auto at = [&](int x, int y) { return pixels[std::size_t(y) * w + x]; };

    // Only neighbours are compared, so a gradient becomes one region however far its ends differ.
    // Looking right and down covers each pair once.
    Regions regions(w * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (x + 1 < w && close(at(x, y), at(x + 1, y)))
                regions.join(y * w + x, y * w + x + 1);
            if (y + 1 < h && close(at(x, y), at(x, y + 1)))
                regions.join(y * w + x, (y + 1) * w + x);
        }
    }
    // Settled only after all joins, because a region's size is not final before that.
    std::vector<char> flat(std::size_t(w) * h);
    for (int i = 0; i < w * h; ++i)
        flat[std::size_t(i)] = regions.size(i) >= z.flatArea;

    std::vector<InkMark> marks;
    std::vector<char> seen(std::size_t(w) * h);
    std::vector<int> stack, members;
    for (int start = 0; start < w * h; ++start) {
        if (flat[std::size_t(start)] || seen[std::size_t(start)])
            continue;
        // One group of pixels between backgrounds (8-connected), and the flat colours that touch it.
        members.clear();
        // Counts contacts, not pixels: a flat pixel that touches three of the group counts three
        // times.
        QHash<QRgb, int> around;
        QRect box;
        stack.assign(1, start);
        // Marked when pushed rather than when popped, so no pixel gets onto the stack twice.
        seen[std::size_t(start)] = 1;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            members.push_back(i);
            const int x = i % w, y = i / w;
            box |= QRect(x, y, 1, 1);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const int n = ny * w + nx;
                    if (flat[std::size_t(n)]) {
                        ++around[at(nx, ny)];
                    } else if (!seen[std::size_t(n)]) {
                        seen[std::size_t(n)] = 1;
                        stack.push_back(n);
                    }
                }
            }
        }
        std::vector<QPoint> points;
        points.reserve(members.size());
        for (const int i : members)
            points.emplace_back(i % w, i / w);
        // A group that touches no flat colour has no background to measure against, and leaving
        // here keeps the lookup below from reading an empty hash.
        if (around.isEmpty() || box.height() < z.minHeight || box.height() > z.maxHeight || isLine(box, z)
            || isOutline(box, points, z) || isBar(box, int(members.size())))
            continue;
        QRgb background = around.constBegin().key();
        for (auto it = around.constBegin(); it != around.constEnd(); ++it)
            if (it.value() > around.value(background))
                background = it.key();

        InkMark mark;
        // The box moves from the area's coordinates to the image's, while points and the unshifted
        // box stay in the area's for alongADiagonal().
        mark.box = box.translated(r.topLeft());
        mark.pixels = int(members.size());
        mark.straight = alongADiagonal(points, box, z);
        mark.background = QColor(background);
        for (const int i : members) {
            const QColor colour(at(i % w, i / w));
            const double ratio = Contrast::ratio(colour, mark.background);
            // The ratio starts at 1.0, so the validity test lets the first pixel set an ink even
            // if it does not exceed that.
            if (ratio > mark.ratio || !mark.ink.isValid()) {
                mark.ratio = ratio;
                mark.ink = colour;
            }
        }
        marks.push_back(mark);
    }
    std::vector<InkMark> read = readMarks(marks, z);
    // Reported in logical pixels.
    for (InkMark& mark : read) {
        // Boxes round outwards to whole logical pixels, and counts shrink by the square of the
        // scale: 240 device pixels at scale 2 become 60.
        mark.box
            = QRectF(QPointF(mark.box.topLeft()) / scale, QSizeF(mark.box.size()) / scale).toAlignedRect();
        mark.pixels = int(mark.pixels / (scale * scale));
    }
    return read;
}

std::optional<InkMark> worstMark(const std::vector<InkMark>& marks)
{
    // Compares margins rather than ratios, since large marks need less. On a tie the earlier mark
    // wins.
    const auto worst = std::min_element(marks.begin(), marks.end(),
        [](const InkMark& a, const InkMark& b) { return a.margin() < b.margin(); });
    if (worst == marks.end())
        return std::nullopt;
    return *worst;
}

} // namespace olbrix::test
