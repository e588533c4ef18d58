#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace olbrix {

// A key and a value on a raised rounded plate (the header's PDC chip). It widens with its value
// and never wraps. Main thread.
class TivaneStripsChip final : public QWidget {
public:
    TivaneStripsChip(QString key, const QColor& tint, QWidget* parent = nullptr);

    void setValue(const QString& value);
    const QString& value() const { return m_value; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_key;
    QString m_value;
    QColor m_tint;
};

} // namespace olbrix
