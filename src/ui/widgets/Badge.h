#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace olbrix {

// A small capsule label: the text in `tint` on `tint` at 18 % opacity, the text darkened or
// lightened as far as it reads there in the palette it is drawn in. The plug-in browser's rows paint
// the same capsule without a widget (`sizeFor`, `paint`). Main thread only.
class Badge : public QWidget {
    Q_OBJECT

public:
    Badge(QString text, const QColor& tint, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    const QColor& tint() const { return m_tint; }
    void setText(const QString& text);
    void setTint(const QColor& tint);

    // The badges' font: caption2, semibold.
    static QFont badgeFont();
    // The size of a badge of `text` in `font`.
    static QSize sizeFor(const QFont& font, const QString& text);
    // Draws a badge in `box` (in the painter's font) over `background`.
    static void paint(
        QPainter& painter, const QRectF& box, const QString& text, const QColor& tint, const QColor& background);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_tint;
};

} // namespace olbrix
