#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace olbrix {

// A read-out in a rounded frame: an optional dot in the tint, a grey tag and the value, in the
// tint when there is no dot. No action: a click does nothing. The value is cut at its end, down
// to nothing, when the header is short of room. Main thread only.
class TivaneCanvasPill final : public QWidget {
    Q_OBJECT

public:
    TivaneCanvasPill(const QString& tag, const QColor& tint, bool showsDot, QWidget* parent = nullptr);

    // Touches only what changed.
    void set(const QString& tag, const QString& value, const QColor& tint, bool showsDot);
    void setValue(const QString& value);
    // Keeps room for a value as wide as `widest` whatever the value is, so that a figure that
    // changes as it is read does not move the header nor change the window's minimum width.
    void reserve(const QString& widest);

    const QString& tag() const { return m_tag; }
    const QString& value() const { return m_value; }
    const QColor& tint() const { return m_tint; }
    bool showsDot() const { return m_showsDot; }
    // What the value is drawn in.
    QColor valueColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int fixedWidth() const;
    int valueWidth() const;

    QString m_tag;
    QString m_value;
    QString m_reserved;
    QColor m_tint;
    bool m_showsDot = false;
};

} // namespace olbrix
