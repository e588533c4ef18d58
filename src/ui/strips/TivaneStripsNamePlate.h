#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace olbrix {

// The foot of a strip: its colour band over the name and a small sub-label, its lower corners
// rounded with the card. Updated in place. Main thread.
class TivaneStripsNamePlate final : public QWidget {
public:
    explicit TivaneStripsNamePlate(QWidget* parent = nullptr);

    void set(const QString& name, const QString& sub, const QColor& tint, bool isSelected);
    const QString& name() const { return m_name; }
    const QString& sub() const { return m_sub; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QString m_sub;
    QColor m_tint;
    bool m_isSelected = false;
};

} // namespace olbrix
