#pragma once

#include <QWidget>

class QLabel;

namespace olbrix {

class TivaneStripsLine;
class ViewModel;
class MixFiguresModel;
class MixOutputsModel;
class MixRunModel;
class MixSourcesModel;

// The bar under the strips: how many strips and assignments there are, the mix's status line,
// the underrun count when there is one, and a verdict — the unrouted sources and dark
// destinations, or that every strip lands somewhere. Edits nothing. Main thread.
class TivaneStripsFooter final : public QWidget {
public:
    // `model` must outlive the footer.
    TivaneStripsFooter(ViewModel& model, MixSourcesModel& sources, MixOutputsModel& outputs, MixRunModel& run,
        MixFiguresModel& figures, QWidget* parent = nullptr);

    void sync();

    // What it shows (tests).
    QString stripsText() const;
    QString assignmentsText() const;
    QString statusText() const;
    // Empty while hidden.
    QString underrunsText() const;
    QString verdictText() const;
    QColor verdictColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewModel& m_model;
    MixSourcesModel& m_sources;
    MixOutputsModel& m_outputs;
    MixRunModel& m_run;
    MixFiguresModel& m_figures;
    QLabel* m_strips = nullptr;
    QLabel* m_assignments = nullptr;
    TivaneStripsLine* m_status = nullptr;
    QLabel* m_underruns = nullptr;
    QWidget* m_dot = nullptr;
    QLabel* m_verdict = nullptr;
};

// One line of text cut at its tail with an ellipsis where it does not fit; plain text.
class TivaneStripsLine final : public QWidget {
public:
    TivaneStripsLine(const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_colour;
};

} // namespace olbrix
