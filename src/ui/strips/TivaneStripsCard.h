#pragma once

#include <QColor>
#include <QWidget>

namespace olbrix {

class TivaneStripsCardBorder;

// The look every strip wears: a 152 × 286 panel with rounded corners and a border that shows
// selection (the strip's tint) and a stranded strip (dashed, red when not selected). A click
// that no control inside takes focuses the strip. The shadow is drawn by the row that holds the
// card (`paintTivaneStripsCardShadow`). Tab reaches the strip itself before its controls, and
// Space or Enter then focuses it as that click does. Main thread.
class TivaneStripsCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 152;
    static constexpr int kHeight = 286;

    explicit TivaneStripsCard(const QColor& tint, QWidget* parent = nullptr);

    void setChrome(const QColor& tint, bool isSelected, bool isStranded);
    const QColor& tint() const { return m_tint; }
    bool isSelected() const { return m_isSelected; }
    bool isStranded() const { return m_isStranded; }

signals:
    void selectRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    QColor m_tint;
    bool m_isSelected = false;
    bool m_isStranded = false;
    bool m_pressed = false;
    TivaneStripsCardBorder* m_border = nullptr;
};

// Paints the drop shadow of a card at `rect` (in the painter's coordinates), deeper when the card
// is selected.
void paintTivaneStripsCardShadow(QPainter& painter, const QRect& rect, bool isSelected);

// A widget that draws the shadows of the cards it holds (at any depth) beneath them.
class TivaneStripsCardRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace olbrix
