/*
 * Shows an app or input device that is not in the mix yet and adds it on request. The owner calls
 * `set` to fill the header and details; a click then adds a channel under the title last set and
 * moves the focus to it.
 */
#include "ui/routing/inspector/RoutingCanvasPendingPage.h"

#include "app/chain/MixShownParts.h"
#include "app/chain/MixSourcesModel.h"
#include "ui/routing/blocks/RoutingCanvasDetailRows.h"
#include "ui/routing/blocks/RoutingCanvasGroup.h"
#include "ui/routing/inspector/RoutingCanvasInspectorContext.h"

namespace olbrix {

RoutingCanvasPendingPage::RoutingCanvasPendingPage(
    const RoutingCanvasInspectorContext& context, const SourceKind& kind, QWidget* parent)
    : RoutingCanvasInspectorPage(parent)
    , m_context(context)
    , m_kind(kind)
    , m_add(new RoutingCanvasAddRow(QStringLiteral("Add to Mix")))
    , m_details(new RoutingCanvasDetailRows)
{
    // The add row is the group's whole content, and the text below it tells what the click will
    // do.
    auto* mix = new RoutingCanvasGroup(QStringLiteral("Mix"), m_add);
    mix->set(QStringLiteral("Mix"), std::nullopt,
        QStringLiteral("It gets a card on the canvas, its own fader, and a cable to Main."));
    addSection(mix);
    addSection(new RoutingCanvasGroup(QStringLiteral("Details"), m_details));
    connect(m_add, &QAbstractButton::clicked, this, &RoutingCanvasPendingPage::addToMix);
}

void RoutingCanvasPendingPage::set(
    const QString& title, const QString& subtitle, const RoutingCanvasInspectorRules::Rows& rows)
{
    // Kept because `addToMix` uses it as the new channel's name, so `set` has to run before the
    // button is of use.
    m_title = title;
    header()->set(title, subtitle, RoutingCanvasInspectorRules::kindSymbol(m_kind),
        RoutingCanvasInspectorRules::kindTint(m_kind));
    m_details->setRows(rows);
}

void RoutingCanvasPendingPage::addToMix()
{
    // Copies: a kept source replaces this page.
    const RoutingCanvasInspectorContext& context = m_context;
    const SourceKind kind = m_kind;
    const MixShownParts& mix = context.mix;
    mix.sources.addChannel(kind, m_title);
    // The new channel is found by its kind, the first equal one winning. If none matches, the
    // focus does not move and this page stays.
    for (const auto& channel : mix.sources.channels())
        if (channel.kind == kind) {
            context.setFocus(RoutingCanvasFocus::source(channel.id));
            // Leaves at once, as the focus change may have ended this page and altered the
            // channels being looped over.
            return;
        }
}

} // namespace olbrix
