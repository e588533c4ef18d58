#pragma once

#include "core/SourceKind.h"
#include "ui/routing/inspector/RoutingCanvasInspectorParts.h"
#include "ui/routing/inspector/RoutingCanvasInspectorRules.h"

namespace olbrix {

class RoutingCanvasDetailRows;
struct RoutingCanvasInspectorContext;

// The inspector's page for an application or input device that is not a source yet: its details
// and "Add to Mix". Main thread.
class RoutingCanvasPendingPage final : public RoutingCanvasInspectorPage {
    Q_OBJECT

public:
    RoutingCanvasPendingPage(
        const RoutingCanvasInspectorContext& context, const SourceKind& kind, QWidget* parent = nullptr);

    // What it shows now.
    void set(const QString& title, const QString& subtitle, const RoutingCanvasInspectorRules::Rows& rows);

    RoutingCanvasAddRow* addButton() const { return m_add; }
    RoutingCanvasDetailRows* details() const { return m_details; }

private:
    void addToMix();

    const RoutingCanvasInspectorContext& m_context;
    SourceKind m_kind;
    QString m_title;
    RoutingCanvasAddRow* m_add = nullptr;
    RoutingCanvasDetailRows* m_details = nullptr;
};

} // namespace olbrix
