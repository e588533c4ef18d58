#include "ui/widgets/PluginPickerSheet.h"

#include "app/view/PickerCatalog.h"
#include "ui/widgets/FormSection.h"
#include "ui/widgets/OwnPalette.h"
#include "ui/widgets/PluginPickerRowDelegate.h"
#include "ui/widgets/PluginRowBadges.h"
#include "ui/widgets/SymbolGlyph.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace olbrix {

PluginPickerSheet::PluginPickerSheet(std::unique_ptr<PickerCatalog> catalog,
    std::function<void(const AudioUnitDescriptor&)> onPick, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("pluginPicker"));
    setWindowModality(Qt::WindowModal);
    // The window it opens from lends its palette now, not only when shown: the search's glass
    // takes its shade from the palette it is made under.
    if (parent)
        OwnPalette::replace(*this, parent->window()->palette());
    setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    auto* glass = secondaryLabel(QString(), this);
    glass->setWordWrap(false);
    showSymbol(glass, QStringLiteral("magnifyingglass"));
    header->addWidget(glass);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Search plugins"));
    m_search->setFrame(false);
    header->addWidget(m_search, 1);
    m_makers = new QComboBox(this);
    m_makers->setMaximumWidth(180);
    m_makers->addItem(QStringLiteral("All"));
    header->addWidget(m_makers);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    header->addWidget(m_cancel);
    column->addLayout(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    m_content = new QStackedWidget(this);
    m_scanning = new QLabel(QStringLiteral("Scanning\u2026"), m_content);
    m_scanning->setAlignment(Qt::AlignCenter);
    m_rows = new PluginRows(PluginRows::Use::pick, this);
    m_list = new QListView(m_content);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new PluginPickerRowDelegate(m_list));
    // Rows are as wide as the list, so a new width lays them out again.
    keepPluginRowsAtListWidth(*m_list);
    m_content->addWidget(m_scanning);
    m_content->addWidget(m_list);
    column->addWidget(m_content, 1);

    connect(m_search, &QLineEdit::textEdited, this, &PluginPickerSheet::syncList);
    connect(m_makers, &QComboBox::activated, this, &PluginPickerSheet::syncList);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { pick(index.row()); });
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex& index) { pick(index.row()); });
    m_search->installEventFilter(this);
    m_list->installEventFilter(this);
    present(std::move(catalog), std::move(onPick));
}

PluginPickerSheet::~PluginPickerSheet() = default;

void PluginPickerSheet::present(
    std::unique_ptr<PickerCatalog> catalog, std::function<void(const AudioUnitDescriptor&)> onPick)
{
    // As a new sheet would, it takes the palette of the window it opens over now: the desktop may
    // have turned light or dark since it was last shown. Only then: the style keeps what it drew
    // under each palette object, never used again once a new one replaces it.
    if (m_presented && parentWidget() && palette() != parentWidget()->window()->palette())
        OwnPalette::replace(*this, parentWidget()->window()->palette());
    m_presented = true;
    m_catalog = std::move(catalog);
    m_onPick = std::move(onPick);
    m_loadRequested = false;
    m_picked = false;
    m_search->clear();
    m_makers->setCurrentIndex(0);
    connect(m_catalog.get(), &PickerCatalog::changed, this, &PluginPickerSheet::syncCatalog);
    syncCatalog();
}

PluginRows::Shown PluginPickerSheet::shown() const
{
    return m_rows->shown();
}

void PluginPickerSheet::end()
{
    m_catalog.reset();
    m_onPick = nullptr;
    m_rows->clear();
}

bool PluginPickerSheet::isScanning() const
{
    return m_catalog && m_catalog->isLoading();
}

bool PluginPickerSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const int current = m_list->currentIndex().row();
    const int count = m_rows->rowCount();
    if (watched == m_list && enter) {
        pick(current);
        return true;
    }
    if (watched == m_search && key->key() == Qt::Key_Down && count > 0) {
        // Down leaves the search for the list, on its first row.
        m_list->setFocus(Qt::TabFocusReason);
        m_list->setCurrentIndex(m_rows->index(0));
        return true;
    }
    if (watched == m_search && enter) {
        // Return in the search picks the highlighted row, or the only one left.
        pick(current >= 0 ? current : (count == 1 ? 0 : -1));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PluginPickerSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The window system's answer to a showing can come after the sheet was hidden again: a
    // hidden sheet hands the keyboard on to the window it opened over.
    if (event->type() == QEvent::ActivationChange && isHidden() && isActiveWindow() && parentWidget())
        if (QWindow* under = parentWidget()->window()->windowHandle())
            under->requestActivate();
}

void PluginPickerSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_search->setFocus(Qt::PopupFocusReason);
    if (!m_loadRequested && m_catalog) {
        m_loadRequested = true;
        m_catalog->load();
    }
}

std::optional<QString> PluginPickerSheet::chosenMaker() const
{
    if (m_makers->currentIndex() <= 0)
        return std::nullopt;
    return m_makers->currentText();
}

void PluginPickerSheet::syncCatalog()
{
    if (!m_catalog)
        return;
    // The makers come from the whole catalogue, so a search never takes one off the menu.
    const auto chosen = chosenMaker();
    const QStringList& makers = m_catalog->catalogue()->makers();
    {
        const QSignalBlocker blocker(m_makers);
        m_makers->clear();
        m_makers->addItem(QStringLiteral("All"));
        m_makers->addItems(makers);
        m_makers->setCurrentIndex(chosen ? std::max(0, static_cast<int>(makers.indexOf(*chosen)) + 1) : 0);
    }
    // While it scans the list is not shown: sorting thousands of names for it twice per answer (as
    // `all` arrives, then as the scan ends) was most of the main thread's work.
    m_content->setCurrentWidget(m_catalog->isLoading() ? static_cast<QWidget*>(m_scanning) : m_list);
    if (!m_catalog->isLoading())
        syncList();
}

void PluginPickerSheet::syncList()
{
    if (!m_catalog)
        return;
    m_rows->show(m_catalog->catalogue(), m_search->text(), chosenMaker());
}

void PluginPickerSheet::pick(int row)
{
    // One pick per presentation: the click of a double-click has already picked.
    const auto shown = m_rows->shown();
    if (m_picked || row < 0 || row >= static_cast<int>(shown.size())
        || !shown[static_cast<std::size_t>(row)].isAvailable())
        return;
    m_picked = true;
    // Held: the pick may end the presentation, which lets go of `m_onPick` and the rows.
    const SharedEffects catalogue = m_rows->catalogue();
    const AudioUnitDescriptor& descriptor = shown[static_cast<std::size_t>(row)];
    if (const auto onPick = m_onPick)
        onPick(descriptor);
}

} // namespace olbrix
