#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace olbrix {

// An inspector section: a caption with an optional trailing figure, the rows in a rounded box,
// and an optional footnote under it. Main thread.
class RoutingCanvasGroup final : public QWidget {
    Q_OBJECT

public:
    // The group takes `content`.
    RoutingCanvasGroup(const QString& title, QWidget* content, QWidget* parent = nullptr);

    // Touches only what changed.
    void set(const QString& title, const std::optional<QString>& trailing = std::nullopt,
        const std::optional<QString>& footnote = std::nullopt);

    QWidget* content() const { return m_content; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* trailingLabel() const { return m_trailing; }
    QLabel* footnoteLabel() const { return m_footnote; }

private:
    QLabel* m_title;
    QLabel* m_trailing;
    QWidget* m_box;
    QWidget* m_content;
    QLabel* m_footnote;
};

} // namespace olbrix
