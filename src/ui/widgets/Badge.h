#pragma once

#include <QColor>
#include <QWidget>

namespace olbrix {

// A small capsule label: the text in `tint` on `tint` at 18 % opacity, the text darkened or
// lightened as far as it reads there in the palette it is drawn in. Used by the plug-in browser's
// rows. Main thread only.
class Badge : public QWidget {
    Q_OBJECT

public:
    Badge(QString text, const QColor& tint, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    const QColor& tint() const { return m_tint; }
    void setText(const QString& text);
    void setTint(const QColor& tint);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_tint;
};

} // namespace olbrix
