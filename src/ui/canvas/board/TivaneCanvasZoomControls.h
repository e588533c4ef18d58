#pragma once

#include <QWidget>

class QAbstractButton;

namespace olbrix {

// The board's bottom-left zoom controls: out, the percentage (which fits the whole graph) and
// in. Emits what was clicked; the board changes the zoom. Main thread only.
class TivaneCanvasZoomControls final : public QWidget {
    Q_OBJECT

public:
    explicit TivaneCanvasZoomControls(QWidget* parent = nullptr);

    void setZoom(double zoom);
    QString percentText() const;

    QAbstractButton* zoomOutButton() const { return m_out; }
    QAbstractButton* fitButton() const { return m_fit; }
    QAbstractButton* zoomInButton() const { return m_in; }

signals:
    void zoomOut();
    void zoomIn();
    void fit();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractButton* m_out;
    QAbstractButton* m_fit;
    QAbstractButton* m_in;
};

} // namespace olbrix
