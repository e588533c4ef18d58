#pragma once

#include "ui/canvas/panels/TivaneCanvasPanel.h"
#include "ui/widgets/KeyedRows.h"

class QLabel;
class QLineEdit;

namespace olbrix {

class TivaneCanvasPatchRow;
class TivaneCanvasRows;
class TivaneCanvasWideButton;

// A destination's panel: a send's NAME, the output devices it plays to, three facts and "Add a
// send" (Main) or "Delete this send". Main thread only.
class TivaneCanvasBusPanel final : public TivaneCanvasPanel {
    Q_OBJECT

public:
    TivaneCanvasBusPanel(const TivaneCanvasPanelContext& context, QString destID, QWidget* parent = nullptr);

    void sync(const TivaneCanvasPanelChoice& choice) override;

    // None on Main.
    QLineEdit* nameField() const;
    TivaneCanvasWideButton* defaultOutputButton() const;
    // Rows by device id, in the offered order.
    TivaneCanvasPatchRow* outputRow(std::uint32_t deviceID) const;
    const QStringList& outputRowKeys() const { return m_outputs.keys(); }
    QLabel* summary() const { return m_summary; }
    TivaneCanvasRows* facts() const { return m_facts; }
    // "Add a send" on Main, "Delete this send" on a send.
    TivaneCanvasWideButton* wideButton() const { return m_wide; }

private:
    void useDefaultOutput();
    void toggleOutput(std::uint32_t deviceID);

    QString m_destID;
    QWidget* m_nameSection;
    QLineEdit* m_name;
    TivaneCanvasWideButton* m_default;
    KeyedRows<TivaneCanvasPatchRow> m_outputs;
    QLabel* m_summary;
    TivaneCanvasRows* m_facts;
    TivaneCanvasWideButton* m_wide;
    bool m_isMain = false;
};

} // namespace olbrix
