#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace olbrix {

// A whole-row switch of an inspector panel: a dot, a title and an optional detail that wraps onto
// as many lines as it takes, lit while on. A click only emits `clicked`; the row shows the new state when the
// mix has it and the panel sets it again. Main thread only.
class TivaneCanvasPatchRow final : public QAbstractButton {
    Q_OBJECT

public:
    TivaneCanvasPatchRow(const QString& title, const QString& detail, bool isOn, const QColor& tint,
        QWidget* parent = nullptr);

    // Touches only what changed.
    void set(const QString& title, const QString& detail, bool isOn, const QColor& tint);

    const QString& title() const { return m_title; }
    const QString& detail() const { return m_detail; }
    bool isOn() const { return m_isOn; }
    const QColor& tint() const { return m_tint; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int textLeft() const;
    QRect detailRect(int width) const;
    void updateToolTip();
    QString m_title;
    QString m_detail;
    bool m_isOn = false;
    QColor m_tint;
};

} // namespace olbrix
