/*
 * Builds the plug-in browser window and keeps it in step with the catalogue model it owns. User
 * actions go one way: typing, choosing a maker or pressing rescan calls the model. The model's
 * signals come back to the sync methods, which update the widgets. syncContent passes the
 * catalogue and both filters to the row model, writes the footer count and then has showPage pick
 * one of three stacked pages. showEvent and closeEvent work as a pair through m_closed, which
 * tells a reopened window from a new one.
 */
#include "ui/tools/PluginBrowserView.h"

#include "ui/tools/PluginBrowserRowDelegate.h"
#include "ui/tools/PluginBrowserText.h"
#include "ui/tools/ToolWidgets.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/PluginRowBadges.h"
#include "ui/widgets/PluginRows.h"
#include "ui/widgets/ToolIcons.h"
#include "ui/widgets/WidgetStyle.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace olbrix {

using ToolWidgets::divider;
using ToolWidgets::plainLabel;

namespace {

// Indexes into m_content, so they must keep the order in which build() adds the pages: scanning 0,
// list 1, empty 2.
enum Page { scanningPage, listPage, emptyPage };

} // namespace

PluginBrowserView::PluginBrowserView(QWidget* parent)
    : QWidget(parent)
    , m_model(new PluginCatalogModel(this))
{
    build();
}

PluginBrowserView::PluginBrowserView(PluginCatalogModel::Scan scan, QWidget* parent)
    : QWidget(parent)
    , m_model(new PluginCatalogModel(std::move(scan), this))
{
    build();
}

// Shared by both constructors, which must have made the model first because buildControls connects
// to it. The widgets come before the model's connections, as the sync slots use them without a
// null check.
void PluginBrowserView::build()
{
    setMinimumSize(520, 460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildControls());
    column->addWidget(divider());

    m_content = new QStackedWidget;
    auto* scanning = new QWidget;
    auto* scanningColumn = new QVBoxLayout(scanning);
    scanningColumn->addStretch(1);
    auto* spinner = new QProgressBar;
    // A range of 0 to 0 makes Qt draw a busy indicator instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(120);
    scanningColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    scanningColumn->addWidget(
        plainLabel(QStringLiteral("Scanning effect plug-ins…"), font(), WidgetStyle::secondary), 0,
        Qt::AlignHCenter);
    scanningColumn->addStretch(1);
    m_content->addWidget(scanning);

    m_rows = new PluginRows(PluginRows::Use::browse, this);
    m_list = new QListView;
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new PluginBrowserRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are as wide as the list, so a new width lays them out again.
    keepPluginRowsAtListWidth(*m_list);
    m_content->addWidget(m_list);

    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(6);
    emptyColumn->addStretch(1);
    m_emptyTitle = plainLabel(QString(), font(), WidgetStyle::secondary);
    m_emptyHint
        = plainLabel(QStringLiteral("Install the LV2 build of your plugins (most installers include it)."),
            WidgetStyle::caption(), WidgetStyle::tertiary);
    emptyColumn->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(m_emptyHint, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_content->addWidget(empty);
    column->addWidget(m_content, 1);

    column->addWidget(divider());
    column->addWidget(buildFooter());

    connect(m_model, &PluginCatalogModel::allChanged, this, &PluginBrowserView::syncManufacturers);
    connect(m_model, &PluginCatalogModel::allChanged, this, &PluginBrowserView::syncContent);
    connect(m_model, &PluginCatalogModel::isLoadingChanged, this, &PluginBrowserView::syncContent);
    connect(m_model, &PluginCatalogModel::queryChanged, this, &PluginBrowserView::syncQuery);
    connect(m_model, &PluginCatalogModel::queryChanged, this, &PluginBrowserView::syncContent);
    connect(m_model, &PluginCatalogModel::manufacturerChanged, this, &PluginBrowserView::syncManufacturers);
    connect(m_model, &PluginCatalogModel::manufacturerChanged, this, &PluginBrowserView::syncContent);
    // No signal has reached the slots yet, so both run once by hand: the first fills the maker
    // picker, the second chooses a page.
    syncManufacturers();
    syncContent();
}

QWidget* PluginBrowserView::buildControls()
{
    auto* controls = new QWidget;
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    auto* glass = new QLabel;
    // The symbol's colour is baked into the pixmap, so it is drawn in a callback that reads the
    // palette, not once here.
    PaletteFollow::follow(*glass, [glass] {
        glass->setPixmap(ToolIcons::icon(
            ToolIcons::Symbol::magnifyingGlass, WidgetStyle::secondary(PaletteFollow::surrounding(*glass)))
                             .pixmap(16, 16));
    });
    row->addWidget(glass);

    m_search = new QLineEdit;
    m_search->setFrame(false);
    m_search->setPlaceholderText(QStringLiteral("Search plugins"));
    PaletteFollow::readablePlaceholder(*m_search);
    // textEdited fires for typing but not for setText or clear, so a field written by syncQuery
    // does not come back as a new query.
    connect(m_search, &QLineEdit::textEdited, m_model, &PluginCatalogModel::setQuery);
    row->addWidget(m_search, 1);

    m_manufacturer = new QComboBox;
    m_manufacturer->setAccessibleName(QStringLiteral("Manufacturer"));
    m_manufacturer->setMaximumWidth(220);
    // activated comes from the user only, so syncManufacturers can move the index without choosing
    // a maker.
    connect(m_manufacturer, &QComboBox::activated, this, &PluginBrowserView::manufacturerChosen);
    row->addWidget(m_manufacturer);

    m_rescan = new QToolButton;
    m_rescan->setAutoRaise(true);
    PaletteFollow::follow(*m_rescan, [rescan = m_rescan] {
        rescan->setIcon(ToolIcons::icon(
            ToolIcons::Symbol::arrowClockwise, WidgetStyle::primary(PaletteFollow::active(*rescan))));
    });
    m_rescan->setToolTip(QStringLiteral("Rescan installed plugins"));
    connect(m_rescan, &QToolButton::clicked, this, &PluginBrowserView::rescan);
    row->addWidget(m_rescan);
    return controls;
}

QWidget* PluginBrowserView::buildFooter()
{
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(12, 12, 12, 12);
    m_count = plainLabel(QString(), WidgetStyle::caption(), WidgetStyle::secondary);
    row->addWidget(m_count, 0, Qt::AlignTop);
    // Wraps rather than widening the window: a narrow window keeps the whole sentence.
    QLabel* formats = plainLabel(
        QStringLiteral("Plug-ins in other formats never appear — only LV2 and built-in effects are listed."),
        WidgetStyle::caption(), WidgetStyle::tertiary);
    formats->setWordWrap(true);
    formats->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addSpacing(12);
    row->addWidget(formats, 1);
    return footer;
}

void PluginBrowserView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored, and must not start a scan.
    if (event->spontaneous())
        return;
    // The exchange stands first so that the mark is cleared even when the catalogue is empty.
    // Reopened with 40 plug-ins, the window takes refresh; a first show, or one with an empty
    // catalogue, takes load.
    if (std::exchange(m_closed, false) && !m_model->all().empty())
        m_model->refresh();
    else
        m_model->load();
}

void PluginBrowserView::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    m_closed = true;
    // Cleared directly because syncQuery skips the field while it has focus. As clear does not
    // emit textEdited, the model's query is reset separately.
    m_search->clear();
    m_model->setQuery(QString());
    m_model->setManufacturer(std::nullopt);
    m_list->scrollToTop();
}

void PluginBrowserView::rescan()
{
    // Emptied before loading, so entries of the last scan do not linger. The search and the maker
    // filter are left as they are.
    m_model->setAll({});
    m_model->load();
}

void PluginBrowserView::manufacturerChosen(int index)
{
    // Entry 0 is "All manufacturers", so it and -1 (no entry) both lift the filter. With makers A
    // and B, index 2 passes "B".
    if (index <= 0)
        m_model->setManufacturer(std::nullopt);
    else
        m_model->setManufacturer(m_manufacturer->itemText(index));
}

void PluginBrowserView::syncQuery()
{
    // Never rewrite the field under the user's typing.
    if (!m_search->hasFocus() && m_search->text() != m_model->query())
        m_search->setText(m_model->query());
}

void PluginBrowserView::syncManufacturers()
{
    const QSignalBlocker blocker(m_manufacturer);
    const QStringList& makers = m_model->catalogue()->makers();
    // The count test lets the first call add "All manufacturers" even when there are no makers and
    // the two lists are equal. While the popup is open m_makers keeps its old value too, so the
    // next call still sees the difference and rebuilds.
    if ((makers != m_makers || m_manufacturer->count() == 0) && !m_manufacturer->view()->isVisible()) {
        m_makers = makers;
        m_manufacturer->clear();
        m_manufacturer->addItem(QStringLiteral("All manufacturers"));
        m_manufacturer->addItems(m_makers);
    }
    const std::optional<QString>& chosen = m_model->manufacturer();
    // A maker chosen before a rescan stays chosen while the list is empty: no entry shows then.
    m_manufacturer->setCurrentIndex(chosen ? m_manufacturer->findText(*chosen, Qt::MatchExactly) : 0);
}

void PluginBrowserView::syncContent()
{
    // While it scans only "Scanning…" shows: the list is filtered and sorted once, when it ends.
    if (m_model->isLoading()) {
        m_count->setText(PluginBrowserText::footer(true, 0, 0));
        showPage();
        return;
    }
    // The rows are filtered before the count and the page are set, since both read rowCount: 12
    // matches among 340 give "12 of 340 plugins" and the list page.
    m_rows->show(m_model->catalogue(), m_model->query(), m_model->manufacturer());
    m_count->setText(PluginBrowserText::footer(
        false, static_cast<qsizetype>(m_rows->rowCount()), static_cast<qsizetype>(m_model->all().size())));
    showPage();
}

void PluginBrowserView::showPage()
{
    // Tested first because the row model may still hold rows from before the scan.
    if (m_model->isLoading()) {
        m_content->setCurrentIndex(scanningPage);
    } else if (m_rows->rowCount() > 0) {
        m_content->setCurrentIndex(listPage);
    } else {
        // No rows can mean two things: with 340 plug-ins and a search that fits none, the title
        // says nothing matches; the install hint shows only when the catalogue itself is empty.
        const bool catalogueEmpty = m_model->all().empty();
        m_emptyTitle->setText(catalogueEmpty ? QStringLiteral("No effect plug-ins found.")
                                             : QStringLiteral("No plugins match."));
        m_emptyHint->setVisible(catalogueEmpty);
        m_content->setCurrentIndex(emptyPage);
    }
}

QString PluginBrowserView::contentState() const
{
    switch (m_content->currentIndex()) {
    case scanningPage:
        return QStringLiteral("scanning");
    case listPage:
        return QStringLiteral("list");
    default:
        return QStringLiteral("empty");
    }
}

} // namespace olbrix
