#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace olbrix {

// A panel's section title ("LEVEL", "GOES TO") with an optional read-out at its right end.
// Shows the text as given; panels write titles in capitals. Main thread only.
class TivaneCanvasSectionLabel final : public QWidget {
    Q_OBJECT

public:
    TivaneCanvasSectionLabel(const QString& text, std::optional<QString> trailing = std::nullopt,
        const QColor& trailingTint = QColor(), QWidget* parent = nullptr);

    // Touches only what changed.
    void set(const QString& text, std::optional<QString> trailing, const QColor& trailingTint);

    QString text() const;
    // None while hidden.
    std::optional<QString> trailing() const;

private:
    QLabel* m_text;
    QLabel* m_trailing;
    QColor m_trailingTint;
};

} // namespace olbrix
