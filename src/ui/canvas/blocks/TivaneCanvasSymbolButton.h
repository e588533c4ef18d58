#pragma once

#include <QAbstractButton>
#include <QColor>

namespace olbrix {

// A symbol by name as a button without chrome (a chevron, a close cross), padded to be easy to
// hit. Reached by Tab, not taken by a click. Main thread only.
class TivaneCanvasSymbolButton final : public QAbstractButton {
    Q_OBJECT

public:
    TivaneCanvasSymbolButton(QString symbol, double points, const QColor& tint, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    const QString& symbol() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_points;
    QColor m_tint;
};

} // namespace olbrix
