#pragma once

#include "app/plugins/PluginCatalogModel.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

namespace olbrix {

class PluginRows;

// The "plugins" window: every installed Audio Unit effect the application can host, with a
// search field, a maker filter, a rescan button, format and in-process badges and a count of
// what is shown. Read-only; owns its own catalogue model and needs no application model. The list
// is a view over a row model that paints only the rows in sight, so opening the window costs the
// same with a dozen effects or thousands. Main thread only.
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
    // The list of what the filters leave; its model is a PluginRows.
    QListView* list() const { return m_list; }
    // "scanning", "list" or "empty".
    QString contentState() const;
    QLabel* emptyTitle() const { return m_emptyTitle; }
    QLabel* emptyHint() const { return m_emptyHint; }

protected:
    void showEvent(QShowEvent* event) override;
    // Closed, the window is kept hidden; opened again it starts as a new one would: no search, any
    // maker, at the top, and what is installed now, asked for behind the list it shows at once.
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    QWidget* buildControls();
    QWidget* buildFooter();
    void rescan();
    void manufacturerChosen(int index);
    void syncQuery();
    void syncManufacturers();
    void syncContent();
    void showPage();

    PluginCatalogModel* m_model;
    QStringList m_makers;
    PluginRows* m_rows = nullptr;
    bool m_closed = false;

    QLineEdit* m_search = nullptr;
    QComboBox* m_manufacturer = nullptr;
    QToolButton* m_rescan = nullptr;
    QStackedWidget* m_content = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyHint = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace olbrix
