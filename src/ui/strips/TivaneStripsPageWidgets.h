#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The row widgets both pages of the strips inspector are built from. Each draws what it is given
// and runs the action it is handed; the pages keep them in place and update them. Main thread.
namespace olbrix {

class TivaneStripsLine;

// A page's heading: the mark square (its text over a bar of its tint), the name and a kind line.
class TivaneStripsPageHeader final : public QWidget {
public:
    explicit TivaneStripsPageHeader(QWidget* parent = nullptr);
    void set(const QString& mark, const QColor& tint, const QString& name, const QString& kind);
    QString mark() const { return m_mark; }
    QString name() const;
    QString kind() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_mark;
    QColor m_tint;
    QLabel* m_name = nullptr;
    QLabel* m_kind = nullptr;
};

// A titled block: the title (and an optional trailing text in warn) over its rows.
class TivaneStripsSection final : public QWidget {
public:
    TivaneStripsSection(const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* rows() const { return m_rows; }
    void setTrailing(const QString& trailing); // empty: none
    QString title() const;
    QString trailing() const;

private:
    QLabel* m_title = nullptr;
    QLabel* m_trailing = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

// A button drawn as a rounded plate around one line of text.
class TivaneStripsPlateButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        QFont font;
        QColor text;
        QColor fill;
        QColor edge; // invalid: none
        double radius = 7;
        QMargins padding { 12, 6, 12, 6 };
        bool fullWidth = false;
        friend bool operator==(const Look&, const Look&) = default;
    };

    TivaneStripsPlateButton(const QString& text, const Look& look, QWidget* parent = nullptr);
    void setLook(const Look& look);
    const Look& look() const { return m_look; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

// A destination, device or source to switch on or off: a dot, the name, and a small tag.
class TivaneStripsPickerRow final : public QAbstractButton {
    Q_OBJECT

public:
    explicit TivaneStripsPickerRow(QWidget* parent = nullptr);
    void set(const QString& name, const QString& tag, bool isOn, const QColor& tint);
    bool isOn() const { return m_isOn; }
    const QString& tag() const { return m_tag; }
    const QColor& tint() const { return m_tint; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_tag;
    bool m_isOn = false;
    QColor m_tint;
};

// A one-glyph button, 15 × 15, drawn at 30 % while disabled.
class TivaneStripsIconButton final : public QAbstractButton {
    Q_OBJECT

public:
    TivaneStripsIconButton(const QString& glyph, QWidget* parent = nullptr);
    void setTint(const QColor& tint);
    const QColor& tint() const { return m_tint; }
    QSize sizeHint() const override { return { 15, 15 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor m_tint;
};

// One key and value of the DELAY block, on a raised row.
class TivaneStripsReadoutRow final : public QWidget {
public:
    explicit TivaneStripsReadoutRow(const QString& key, QWidget* parent = nullptr);
    void setValue(const QString& value, const QColor& tint);
    QString key() const;
    QString value() const;
    QColor tint() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_key = nullptr;
    QLabel* m_value = nullptr;
};

// A note: wrapped dim text in a dark box with a bar of its tint down the leading edge.
class TivaneStripsNoteBox final : public QWidget {
public:
    explicit TivaneStripsNoteBox(QWidget* parent = nullptr);
    void set(const QString& text, const QColor& tint);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text = nullptr;
    QColor m_tint;
};

// The look of "Remove from mix" and "Delete send".
TivaneStripsPlateButton::Look tivaneStripsDangerLook();
// A wrapped text of the page (a status line, a summary, a footnote), plain.
QLabel* tivaneStripsWrappedText(const QString& text, double size, const QColor& colour, QWidget* parent);
// A text button with no plate ("Unity", "Reveal last take", "+ add destination").
TivaneStripsPlateButton* tivaneStripsLinkButton(
    const QString& text, double size, const QColor& colour, bool fullWidth, QWidget* parent);

} // namespace olbrix
