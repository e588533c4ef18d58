#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;

namespace olbrix {

// The 22-point band across the top of a strip, its upper corners rounded with the card; its
// owner puts the texts and buttons in `row()`. Main thread.
class TivaneStripsBand final : public QWidget {
public:
    explicit TivaneStripsBand(QWidget* parent = nullptr);

    QHBoxLayout* row() const { return m_row; }
    void setSelected(bool isSelected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row = nullptr;
    bool m_isSelected = false;
};

} // namespace olbrix
