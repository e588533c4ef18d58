/*
 * Turns design sizes into Qt fonts, strokes and fills, and prepares strings that Qt would
 * otherwise read as markup or mnemonics. The shape helpers save and restore the painter, so the
 * caller's pen, brush and hints survive. drawElided() instead relies on the font and pen already
 * set on the painter.
 */
#include "ui/widgets/DesignPaint.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

namespace olbrix::DesignPaint {

// A size of 16 becomes 12 points, which is 16 pixels at 96 dpi. Absolute letter spacing is already
// in pixels, so the tracking is passed on unscaled.
QFont font(double size, QFont::Weight weight, bool mono, double tracking)
{
    QFont result = QFontDatabase::systemFont(mono ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    // A point of the design is one device-independent pixel; Qt's points are 1/72 inch at 96 dpi.
    result.setPointSizeF(size * 72.0 / 96.0);
    result.setWeight(weight);
    if (tracking != 0.0)
        result.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return result;
}

void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width,
    const QVector<qreal>& dashPoints, Qt::PenCapStyle cap)
{
    const double inset = width / 2.0;
    QPen pen(colour, width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Qt counts dash lengths in pen widths: a 6-point dash with a pen 2 wide is stored as 3. The
    // width must therefore not be zero when dashes are given.
    if (!dashPoints.isEmpty()) {
        QVector<qreal> pattern;
        for (const qreal length : dashPoints)
            pattern.append(length / width);
        pen.setDashPattern(pattern);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks with the inset so that the outer edge keeps the curve asked for: radius 8
    // and width 2 put the pen's centre on radius 7.
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    painter.restore();
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

void drawElided(QPainter& painter, const QRectF& rect, int alignment, const QString& text)
{
    const QFontMetricsF metrics(painter.font());
    painter.drawText(
        rect, alignment | Qt::TextSingleLine, metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaping keeps the markup characters visible, and the pre style keeps line breaks and runs
    // of spaces.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString actionText(const QString& text)
{
    QString result = text;
    // "A & B" becomes "A && B", which a menu shows as "A & B".
    return result.replace(u'&', QStringLiteral("&&"));
}

QColor withOpacity(QColor colour, double opacity)
{
    // Scales the existing alpha: 0.5 at opacity 0.4 gives 0.2.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

} // namespace olbrix::DesignPaint
