#pragma once

#include <QWidget>

class QAbstractButton;

namespace olbrix {

class MixFiguresModel;
class MixOutputsModel;
class MixRunModel;
class TivaneCanvasLayoutPicker;
class TivaneCanvasPill;
class TivaneCanvasSmallButton;
class TivaneCanvasTransportButton;
class TivaneCanvasView;

// The 52-point bar over the canvas: the brand, the layout picker, Tidy, Main's clock and plug-in
// delay, Engage and Record. Owns no state: after every render of the canvas it reads the mix, the
// capture controller of that render and the canvas's layout, and every click runs one of the
// canvas's shared actions (the same as Space, Ctrl+R and Ctrl+T). Main thread only.
class TivaneCanvasHeader final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 52;

    // `view` and the mix's parts must outlive the header.
    TivaneCanvasHeader(TivaneCanvasView& view, MixRunModel& run, MixOutputsModel& outputs,
        MixFiguresModel& figures, QWidget* parent = nullptr);

    TivaneCanvasLayoutPicker* layoutPicker() const { return m_picker; }
    QAbstractButton* tidyButton() const;
    TivaneCanvasPill* clockPill() const { return m_clock; }
    TivaneCanvasPill* delayPill() const { return m_delay; }
    TivaneCanvasTransportButton* engageButton() const { return m_engage; }
    TivaneCanvasTransportButton* recordButton() const { return m_record; }

private:
    void sync();

    TivaneCanvasView& m_view;
    MixRunModel& m_run;
    MixOutputsModel& m_outputs;
    MixFiguresModel& m_figures;
    TivaneCanvasLayoutPicker* m_picker;
    TivaneCanvasSmallButton* m_tidy;
    TivaneCanvasPill* m_clock;
    TivaneCanvasPill* m_delay;
    TivaneCanvasTransportButton* m_engage;
    TivaneCanvasTransportButton* m_record;
};

} // namespace olbrix
