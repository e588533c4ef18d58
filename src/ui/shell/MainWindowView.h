#pragma once

#include "app/shell/ChannelSelection.h"
#include "app/shell/ViewStyle.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QSplitter;
class QToolBar;

namespace olbrix {

class AppModel;
class EngageToolbarButton;
class PairMenu;
class ProcessIconCache;
class SourceRailView;
class StylePicker;
class ViewModel;
class ViewStyleMenu;
class ViewStyleSettings;

// The content of the window "main": the current style's view in the detail area, beside the
// sidebar for every style but the canvas, with the style picker, the pair menu and the engage
// button in the toolbar. Owns the views' model, whose selection is the sidebar's and survives
// changes of style; the detail view is built anew for each style over that model. Main thread only.
class MainWindowView final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kSidebarMinimumWidth = 200;
    static constexpr int kSidebarIdealWidth = 250;
    static constexpr int kSidebarMaximumWidth = 320;

    // Builds a style's view for the detail area; nullptr where that style has no view yet, which
    // leaves the area empty. A view follows the selection through `window.views()`.
    using DetailFactory = std::function<QWidget*(ViewStyle style, MainWindowView& window)>;

    MainWindowView(AppModel& model, ViewStyleSettings& styles, ProcessIconCache& icons,
        DetailFactory detailFactory, QWidget* parent = nullptr);
    ~MainWindowView() override;

    AppModel& model() { return m_model; }
    // What the detail views read and act on; its selection is this window's.
    ViewModel& views() { return *m_views; }
    const ChannelSelection& selection() const;
    void setSelection(const ChannelSelection& selection);
    ViewStyle shownStyle() const { return m_shownStyle; }
    bool prefersDarkAppearance() const { return m_prefersDark; }

    // The sidebar, built the first time a style shows it (or anything asks for it): the canvas, the
    // first style, shows none.
    SourceRailView* sidebar();
    // The sidebar footer's line naming the audio server.
    void setAudioServerLine(const QString& line);
    QWidget* detail() const { return m_detail; }
    StylePicker* stylePicker() const { return m_picker; }
    PairMenu* pairMenu() const { return m_pairMenu; }
    EngageToolbarButton* engageButton() const { return m_engage; }
    ViewStyleMenu* viewMenu() const { return m_viewMenu; }

signals:
    void selectionChanged(const olbrix::ChannelSelection& selection);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The current style's palette: the dark one, or the desktop's.
    QPalette stylePalette() const;
    void showStyle(ViewStyle style);
    // Gives the sidebar its ideal width once the splitter has its real one.
    void sizeSidebar();

    AppModel& m_model;
    ViewStyleSettings& m_styles;
    DetailFactory m_detailFactory;
    ViewModel* m_views = nullptr;
    ViewStyle m_shownStyle = ViewStyle::canvas;
    bool m_prefersDark = false;
    bool m_sidebarSized = false;
    QSplitter* m_splitter = nullptr;
    ProcessIconCache& m_icons;
    QString m_audioServerLine;
    SourceRailView* m_sidebar = nullptr;
    QToolBar* m_toolbar = nullptr;
    QWidget* m_detail = nullptr;
    // Views of earlier styles waiting for their deferred deletion.
    QList<QPointer<QWidget>> m_replaced;
    StylePicker* m_picker = nullptr;
    PairMenu* m_pairMenu = nullptr;
    EngageToolbarButton* m_engage = nullptr;
    ViewStyleMenu* m_viewMenu = nullptr;
};

} // namespace olbrix
