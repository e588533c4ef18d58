#include "ui/shell/MainWindowView.h"

#include "app/AppModel.h"
#include "app/chain/MasterChainController.h"
#include "app/shell/ViewStyleSettings.h"
#include "app/view/AppViewModel.h"
#include "ui/shell/DarkAppearance.h"
#include "ui/shell/EngageToolbarButton.h"
#include "ui/shell/PairMenu.h"
#include "ui/shell/SourceRailView.h"
#include "ui/shell/StylePicker.h"
#include "ui/shell/ViewStyleMenu.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/OwnPalette.h"
#include "ui/widgets/ReadingOrder.h"
#include "ui/widgets/ScrollFit.h"

#include <QApplication>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <utility>

namespace olbrix {

namespace {

QWidget* expandingSpacer(QWidget* parent)
{
    auto* spacer = new QWidget(parent);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return spacer;
}

bool prefersDark(ViewStyle style)
{
    return style == ViewStyle::canvas || style == ViewStyle::strips;
}

} // namespace

MainWindowView::MainWindowView(AppModel& model, ViewStyleSettings& styles, ProcessIconCache& icons,
    DetailFactory detailFactory, QWidget* parent)
    : QMainWindow(parent)
    , m_model(model)
    , m_styles(styles)
    , m_detailFactory(std::move(detailFactory))
    , m_views(new AppViewModel(model, this))
    , m_icons(icons)
{
    setObjectName(QStringLiteral("mainWindow"));
    // A stored style outside the live pair gives way to the left one as the window opens.
    if (!m_styles.pair().contains(m_styles.currentStyle()))
        m_styles.setCurrentStyle(m_styles.pair().a());

    m_viewMenu = new ViewStyleMenu(m_styles, this);
    menuBar()->addMenu(m_viewMenu);

    QToolBar* toolbar = addToolBar(QStringLiteral("Toolbar"));
    m_toolbar = toolbar;
    toolbar->setObjectName(QStringLiteral("mainToolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->toggleViewAction()->setEnabled(false);
    m_picker = new StylePicker(m_styles, toolbar);
    m_pairMenu = new PairMenu(m_styles, toolbar);
    m_engage = new EngageToolbarButton(m_model.chain().run(), m_model.chain().outputs(), toolbar);
    toolbar->addWidget(expandingSpacer(toolbar));
    toolbar->addWidget(m_picker);
    toolbar->addWidget(m_pairMenu);
    toolbar->addWidget(expandingSpacer(toolbar));
    toolbar->addWidget(m_engage);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("mainSplitter"));
    m_splitter->setChildrenCollapsible(false);
    QScrollArea* room = scrollingWhenShort(m_splitter, this);
    room->setObjectName(QStringLiteral("mainRoom"));
    setCentralWidget(room);
    connect(m_views, &ViewModel::selectionChanged, this, [this](const ChannelSelection& selection) {
        if (m_sidebar)
            m_sidebar->setSelection(selection);
        emit selectionChanged(selection);
    });

    connect(&m_styles, &ViewStyleSettings::currentStyleChanged, this, &MainWindowView::showStyle);
    showStyle(m_styles.currentStyle());
}

void MainWindowView::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    sizeSidebar();
}

SourceRailView* MainWindowView::sidebar()
{
    if (m_sidebar)
        return m_sidebar;
    m_sidebar = new SourceRailView(m_model, m_icons);
    m_sidebar->setMinimumWidth(kSidebarMinimumWidth);
    m_sidebar->setMaximumWidth(kSidebarMaximumWidth);
    m_sidebar->setAudioServerLine(m_audioServerLine);
    m_sidebar->setSelection(m_views->selection());
    connect(m_sidebar, &SourceRailView::selectionChanged, this, &MainWindowView::setSelection);
    m_splitter->insertWidget(0, m_sidebar);
    m_splitter->setStretchFactor(0, 0);
    m_sidebar->setVisible(m_shownStyle != ViewStyle::canvas);
    if (isVisible())
        sizeSidebar();
    return m_sidebar;
}

void MainWindowView::setAudioServerLine(const QString& line)
{
    m_audioServerLine = line;
    if (m_sidebar)
        m_sidebar->setAudioServerLine(line);
}

void MainWindowView::sizeSidebar()
{
    // Sizes given before the first layout are scaled away; the sidebar starts at its ideal width.
    if (m_sidebarSized || !m_sidebar)
        return;
    m_sidebarSized = true;
    m_splitter->setSizes({ kSidebarIdealWidth, std::max(1, m_splitter->width() - kSidebarIdealWidth) });
}

const ChannelSelection& MainWindowView::selection() const
{
    return m_views->selection();
}

MainWindowView::~MainWindowView()
{
    // The style views read the views' model, a child of this window that goes before the
    // splitter: they go first, those still waiting for their deletion too (left behind, the next
    // change of the desktop's palette reached them with their model gone).
    for (const QPointer<QWidget>& replaced : std::exchange(m_replaced, {}))
        delete replaced.data();
    delete m_detail;
    m_detail = nullptr;
}

void MainWindowView::setSelection(const ChannelSelection& selection)
{
    m_views->select(selection);
}

void MainWindowView::showStyle(ViewStyle style)
{
    if (m_detail && style == m_shownStyle)
        return;
    m_shownStyle = style;
    // A new view per style: the previous one's own state goes with it; selection and mix stay.
    if (m_detail) {
        m_detail->hide();
        m_detail->setParent(nullptr);
        m_detail->deleteLater(); // the change may have come from inside it
        m_replaced.removeAll(nullptr);
        m_replaced.append(m_detail);
    }
    QWidget* view = m_detailFactory ? m_detailFactory(style, *this) : nullptr;
    m_detail = view ? view : new QWidget;
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_splitter->addWidget(m_detail);
    m_splitter->setStretchFactor(m_splitter->indexOf(m_detail), 1);
    if (style != ViewStyle::canvas)
        sidebar()->show();
    else if (m_sidebar)
        m_sidebar->hide();

    m_prefersDark = prefersDark(style);
    OwnPalette::replace(*this, stylePalette());
    setAutoFillBackground(true);
}

QPalette MainWindowView::stylePalette() const
{
    QPalette palette = m_prefersDark ? darkAppearancePalette() : QApplication::palette();
    // The views draw secondary text in the placeholder colour: it reads like any other text.
    for (const auto group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(group, QPalette::PlaceholderText,
            Contrast::readableOver(
                palette.color(group, QPalette::PlaceholderText), palette.color(group, QPalette::Window)));
    return palette;
}

// The toolbar, the rail on the left, then the view in its own order: views rebuilt while shown
// would otherwise have Tab jump about them and reach the rail after them.
bool MainWindowView::focusNextPrevChild(bool next)
{
    std::vector<QWidget*> order = ReadingOrder::controls(m_toolbar);
    if (m_sidebar && m_sidebar->isVisible()) {
        const std::vector<QWidget*> rail = ReadingOrder::controls(m_sidebar);
        order.insert(order.end(), rail.begin(), rail.end());
    }
    const std::size_t detailStart = order.size();
    const std::vector<QWidget*> detail = ReadingOrder::controls(m_detail);
    order.insert(order.end(), detail.begin(), detail.end());

    QWidget* target = nullptr;
    // The view itself holds the focus when the control that had it went away: it sits just before
    // its first control.
    if (focusWidget() == m_detail && !order.empty())
        target = next && !detail.empty() ? order[detailStart]
                                         : order[(detailStart + order.size() - 1) % order.size()];
    else
        target = ReadingOrder::step(order, focusWidget(), next);
    if (!target)
        return QMainWindow::focusNextPrevChild(next);
    ReadingOrder::focus(target, next);
    return true;
}

bool MainWindowView::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // The light styles follow the desktop's appearance as it changes. Qt hands this event to
    // `event` alone, never to `changeEvent`; the window's own palette, set from the old one, would
    // otherwise stay.
    if (event->type() == QEvent::ApplicationPaletteChange && !m_prefersDark)
        OwnPalette::replace(*this, stylePalette());
    return handled;
}

} // namespace olbrix
