#pragma once

#include <QAbstractButton>
#include <QColor>

namespace olbrix {

// A small toggle-looking button of a strip ("REC", "M", "+ FX"): a solid block of its tint with
// dark text when on, dark with a grey outline when off. A wide one shares its row; a narrow one
// is 26 points wide. Main thread.
class TivaneStripsTinyButton final : public QAbstractButton {
    Q_OBJECT

public:
    TivaneStripsTinyButton(const QString& title, const QColor& tint, bool wide, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_isOn; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor m_tint;
    bool m_wide = false;
    bool m_isOn = false;
};

} // namespace olbrix
