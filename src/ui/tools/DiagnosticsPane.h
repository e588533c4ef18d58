#pragma once

#include <QStringList>
#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace olbrix {

// The collapsible list of trace and statistics lines of the tap or input device a tool window
// opened, failures in orange, with a button that copies every line. Reads no controller: the
// window passes the lines in (and hides the pane while there are none). Collapsed when first
// shown. Main thread only.
class DiagnosticsPane : public QWidget {
    Q_OBJECT

public:
    explicit DiagnosticsPane(QWidget* parent = nullptr);

    const QStringList& lines() const { return m_lines; }
    // Updates the line labels in place, by position; unchanged lines keep any text selection.
    void setLines(const QStringList& lines);

    bool isExpanded() const;
    QToolButton* disclosureButton() const { return m_disclosure; }
    QPushButton* copyButton() const { return m_copy; }
    // The line labels, in list order.
    const std::vector<QLabel*>& lineLabels() const { return m_labels; }

private:
    void setExpanded(bool expanded);
    void copyToClipboard() const;
    void syncLabel(QLabel* label, const QString& line);

    QStringList m_lines;
    QToolButton* m_disclosure;
    QWidget* m_content;
    QScrollArea* m_scroll;
    QVBoxLayout* m_lineColumn { nullptr };
    QPushButton* m_copy;
    std::vector<QLabel*> m_labels;
};

} // namespace olbrix
