#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPushButton>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace olbrix {

// The header bar of every inspector page: badge, title, subtitle and the close button. Main thread.
class RoutingCanvasInspectorHeader final : public QWidget {
    Q_OBJECT

public:
    explicit RoutingCanvasInspectorHeader(QWidget* parent = nullptr);
    // Touches only what changed.
    void set(const QString& title, const QString& subtitle, const QString& symbol, const QColor& tint);

    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QToolButton* closeButton() const { return m_close; }
    const QString& symbol() const { return m_symbol; }

signals:
    void closeClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_badge;
    QLabel* m_title;
    QLabel* m_subtitle;
    QToolButton* m_close;
    QString m_symbol;
    QColor m_tint;
};

// A plus and a text in the deep accent over the whole row, all of it clickable ("Add to Mix",
// "Add Plug-in"). Main thread.
class RoutingCanvasAddRow final : public QAbstractButton {
    Q_OBJECT

public:
    explicit RoutingCanvasAddRow(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A full-width destructive button ("Remove from Mix", "Remove Send").
QPushButton* routingCanvasRemoveButton(const QString& text, QWidget* parent = nullptr);

// The skeleton every page but the missing one shares: the header over a scrolled column of
// groups. Main thread.
class RoutingCanvasInspectorPage : public QWidget {
    Q_OBJECT

public:
    explicit RoutingCanvasInspectorPage(QWidget* parent = nullptr);

    RoutingCanvasInspectorHeader* header() const { return m_header; }

signals:
    // The page asks for the focus to go to Main, or nowhere.
    void showMain();
    void closeInspector();

protected:
    // Sections go here, top to bottom.
    void addSection(QWidget* section);

private:
    RoutingCanvasInspectorHeader* m_header;
    QVBoxLayout* m_column;
};

// What shows while the focused thing is gone: the message and "Show Main". Main thread.
class RoutingCanvasMissingPage final : public QWidget {
    Q_OBJECT

public:
    explicit RoutingCanvasMissingPage(const QString& message, QWidget* parent = nullptr);
    QString message() const;
    QPushButton* showMainButton() const { return m_showMain; }

signals:
    void showMain();

private:
    QLabel* m_message;
    QPushButton* m_showMain;
};

} // namespace olbrix
