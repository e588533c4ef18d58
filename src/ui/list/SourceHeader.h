#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace olbrix {

// The section every selection's form starts with: a symbol, a title and a subtitle. Main thread.
class SourceHeader final : public QWidget {
    Q_OBJECT

public:
    SourceHeader(
        const QString& title, const QString& subtitle, const QString& symbol, QWidget* parent = nullptr);
    void set(const QString& title, const QString& subtitle);

    QString title() const;
    QString subtitle() const;
    QString symbol() const { return m_symbolName; }

private:
    QString m_symbolName;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
};

// The note shown for applications and input devices on how to use them once in the mix.
class RoutingHintNote final : public QWidget {
    Q_OBJECT

public:
    static const QString kText;
    explicit RoutingHintNote(QWidget* parent = nullptr);
};

} // namespace olbrix
