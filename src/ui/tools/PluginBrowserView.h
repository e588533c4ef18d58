#pragma once

#include "app/plugins/PluginCatalogModel.h"

#include <QHash>
#include <QWidget>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace olbrix {

class PluginBrowserRow;

// The "plugins" window: every installed Audio Unit effect the application can host, with a
// search field, a maker filter, a rescan button, format and in-process badges and a count of
// what is shown. Read-only; owns its own catalogue model and needs no application model.
// Main thread only.
class PluginBrowserView : public QWidget {
    Q_OBJECT

public:
    explicit PluginBrowserView(QWidget* parent = nullptr);
    // Scans with `scan` instead of the installed-effects catalogue.
    explicit PluginBrowserView(PluginCatalogModel::Scan scan, QWidget* parent = nullptr);

    PluginCatalogModel& model() { return *m_model; }

    QLineEdit* searchField() const { return m_search; }
    QComboBox* manufacturerPicker() const { return m_manufacturer; }
    QToolButton* rescanButton() const { return m_rescan; }
    QLabel* footerCount() const { return m_count; }
    // The rows shown, in list order. A long list is made a few rows at a time, over several turns
    // of the event loop: `isFilling` until every row is there (and the page shows).
    QList<PluginBrowserRow*> rows() const;
    bool isFilling() const;
    // "scanning", "list" or "empty".
    QString contentState() const;
    QLabel* emptyTitle() const { return m_emptyTitle; }
    QLabel* emptyHint() const { return m_emptyHint; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    QWidget* buildControls();
    QWidget* buildFooter();
    void rescan();
    void manufacturerChosen(int index);
    void syncQuery();
    void syncManufacturers();
    void syncContent();
    void fillRows();
    void showPage();

    // How long one turn of the event loop spends making rows, once it made a screenful (a short
    // list is made at once).
    static constexpr qint64 kFillMillisecondsPerTurn = 8;
    static constexpr int kRowsAlwaysMadeAtOnce = 16;

    PluginCatalogModel* m_model;
    QStringList m_makers;
    QHash<QString, PluginBrowserRow*> m_rows;
    // What the list is to show, in order; how many of its rows stand in place, and how many of
    // those are shown.
    std::vector<AudioUnitDescriptor> m_target;
    qsizetype m_filled = 0;
    qsizetype m_shown = 0;
    QTimer* m_filler = nullptr;

    QLineEdit* m_search = nullptr;
    QComboBox* m_manufacturer = nullptr;
    QToolButton* m_rescan = nullptr;
    QStackedWidget* m_content = nullptr;
    QVBoxLayout* m_rowColumn = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyHint = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace olbrix
