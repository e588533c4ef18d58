#pragma once

#include "ui/routing/inspector/RoutingCanvasInspectorRules.h"

#include <QWidget>

class QVBoxLayout;

namespace olbrix {

class RoutingCanvasDevicePage;
class RoutingCanvasMissingPage;
class RoutingCanvasMixPage;
class RoutingCanvasPendingPage;
class RoutingCanvasSourcePage;
struct RoutingCanvasInspectorContext;

// The routing diagram's inspector column: the page for the diagram's focus, looked up again
// whenever the focus (the diagram calls `refresh`), the mix, the device list or the process list
// changes, so a focus naming something gone shows its notice at once. A page is built when the focus names
// another thing and otherwise updated in place; a page that goes is deleted later, since its own button may
// be what removed its thing. Keeps no state of its own. Main thread.
class RoutingCanvasInspector final : public QWidget {
    Q_OBJECT

public:
    // `context` must outlive the inspector.
    explicit RoutingCanvasInspector(const RoutingCanvasInspectorContext& context, QWidget* parent = nullptr);

    void refresh();
    // One source's gain or routes changed: only its own page shows them.
    void syncSource(const QString& sourceID);
    // One destination changed: every page but another mix's reads something of it.
    void syncDestination(const QString& destinationID);

    RoutingCanvasInspectorRules::Page page() const { return m_page; }
    // The page shown, when it is of that kind.
    RoutingCanvasSourcePage* sourcePage() const { return m_source; }
    RoutingCanvasPendingPage* pendingPage() const { return m_pending; }
    RoutingCanvasMixPage* mixPage() const { return m_mix; }
    RoutingCanvasDevicePage* devicePage() const { return m_device; }
    RoutingCanvasMissingPage* missingPage() const { return m_missing; }

private:
    void clearPage();
    QWidget* makePage();
    void syncPage();

    const RoutingCanvasInspectorContext& m_context;
    QVBoxLayout* m_stack;
    RoutingCanvasInspectorRules::Page m_page;
    QString m_key;
    QWidget* m_current = nullptr;
    RoutingCanvasSourcePage* m_source = nullptr;
    RoutingCanvasPendingPage* m_pending = nullptr;
    RoutingCanvasMixPage* m_mix = nullptr;
    RoutingCanvasDevicePage* m_device = nullptr;
    RoutingCanvasMissingPage* m_missing = nullptr;
};

} // namespace olbrix
