#pragma once

#include "core/AudioUnitDescriptor.h"
#include "ui/widgets/PluginRows.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

namespace olbrix {

class PickerCatalog;

// The window-modal sheet in which the user picks one installed effect for a destination. Lists
// the catalogue it owns (a fresh one per presentation), narrowed by a search text and a maker.
// A pick only calls `onPick`, once per presentation; inserting the effect and closing the sheet
// are the presenter's work. A click or a double-click on a row picks it; from the keyboard, the
// search has the focus when the sheet opens, Down moves into the list, Return picks the current
// row, Escape and "Cancel" reject. Main thread only.
class PluginPickerSheet final : public QDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 420;

    PluginPickerSheet(std::unique_ptr<PickerCatalog> catalog,
        std::function<void(const AudioUnitDescriptor&)> onPick, QWidget* parent = nullptr);
    ~PluginPickerSheet() override;

    // Makes the sheet a new presentation, as a new sheet would be: `catalog` (asked when it is
    // shown), no search, any maker, nothing picked. For a sheet that is hidden.
    void present(
        std::unique_ptr<PickerCatalog> catalog, std::function<void(const AudioUnitDescriptor&)> onPick);
    // Ends the presentation: its catalogue goes, a scan still running with it, and the list empties.
    void end();

    // The descriptors shown now, in row order.
    PluginRows::Shown shown() const;
    bool isScanning() const;

    QLineEdit* searchField() const { return m_search; }
    QComboBox* makerMenu() const { return m_makers; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Its model is a PluginRows.
    QListView* list() const { return m_list; }
    QLabel* scanningLabel() const { return m_scanning; }
    // Presses the row at `row` (what a click on it does).
    void pick(int row);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncCatalog();
    void syncList();
    std::optional<QString> chosenMaker() const;

    std::unique_ptr<PickerCatalog> m_catalog;
    std::function<void(const AudioUnitDescriptor&)> m_onPick;
    QLineEdit* m_search = nullptr;
    QComboBox* m_makers = nullptr;
    QPushButton* m_cancel = nullptr;
    QStackedWidget* m_content = nullptr;
    QLabel* m_scanning = nullptr;
    PluginRows* m_rows = nullptr;
    QListView* m_list = nullptr;
    bool m_loadRequested = false;
    bool m_picked = false;
    bool m_presented = false;
};

} // namespace olbrix
