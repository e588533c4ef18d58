#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;
class QMenu;
class QVBoxLayout;

namespace olbrix {

// One titled group of rows of the list view's grouped form. Main thread.
class FormSection final : public QFrame {
    Q_OBJECT

public:
    // An empty title gives a section without header.
    explicit FormSection(const QString& title = {}, QWidget* parent = nullptr);

    QVBoxLayout* rows() const { return m_rows; }
    // Replaces the plain title with a header row of the caller's.
    void setHeaderWidget(QWidget* header);
    QString title() const;

private:
    QVBoxLayout* m_outer = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_title = nullptr;
};

// Text in the caption font and the secondary colour.
QLabel* captionLabel(const QString& text, QWidget* parent = nullptr);
// Text in the secondary colour.
QLabel* secondaryLabel(const QString& text, QWidget* parent = nullptr);
void makeSecondary(QWidget* widget);
void makeCaption(QWidget* widget);
// Empties a menu whose actions may be running: they are deleted later.
void clearMenuLater(QMenu* menu);
// The system orange of warnings.
QColor warningOrange();

} // namespace olbrix
