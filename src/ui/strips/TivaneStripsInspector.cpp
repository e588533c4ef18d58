/*
 * Shows one page at a time for the focused strip. sync() resolves the focus against the mix's
 * current lists, rebuilds the page only when the resulting key differs from the one on show, and
 * then hands the page its fresh channel or destination. syncCapture() is the narrower path, which
 * reaches a source page without resolving the focus again. The page pointers are null except for
 * the kind on show, and the later steps branch on them.
 */
#include "ui/strips/TivaneStripsInspector.h"

#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/ViewModel.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsDestinationPage.h"
#include "ui/strips/TivaneStripsInspectorPage.h"
#include "ui/strips/TivaneStripsLook.h"
#include "ui/strips/TivaneStripsMix.h"
#include "ui/strips/TivaneStripsPageWidgets.h"
#include "ui/strips/TivaneStripsSourcePage.h"
#include "ui/widgets/OwnPalette.h"
#include "ui/widgets/ScrollFit.h"

#include <QLabel>
#include <QVBoxLayout>

namespace olbrix {

TivaneStripsInspector::TivaneStripsInspector(
    ViewModel& model, const TivaneStripsMix& mix, Screen screen, QWidget* parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_mix(mix)
    , m_screen(std::move(screen))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    scrollsControls(*this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    // Both the content and the viewport are filled with the panel colour, so the column looks the
    // same where the page ends and the viewport shows.
    content->setAutoFillBackground(true);
    OwnPalette::setColour(*content, QPalette::Window, Tivane::panel);
    viewport()->setAutoFillBackground(true);
    OwnPalette::setColour(*viewport(), QPalette::Window, Tivane::panel);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(18);
    // The stretch stays last and takes the spare height, which holds the page inserted at index 0
    // to the top.
    m_column->addStretch(1);
    setWidget(content);
    keepScrollContentFitted(*this);
}

void TivaneStripsInspector::clearPage()
{
    if (m_page) {
        m_column->removeWidget(m_page);
        // The page lives on until the event loop deletes it, so it is hidden at once to keep it
        // from showing beside its successor.
        m_page->hide();
        m_page->deleteLater();
    }
    // Each of these points at the page or at one of its children, so all are cleared together.
    m_page = nullptr;
    m_sourcePage = nullptr;
    m_destinationPage = nullptr;
    m_gone = nullptr;
    m_goneHint = nullptr;
}

void TivaneStripsInspector::sync(const TivaneStripsID& focus)
{
    const auto choice
        = tivaneStripsInspectorPage(focus, m_mix.sources.channels(), m_mix.outputs.destinations());
    // The kind is part of the key, so a source "x" that leaves goes from "0:x" to "2:x" and the
    // notice replaces its page though the id is the same. The key is never empty, so the first
    // sync() always builds.
    const QString key = QString::number(static_cast<int>(choice.kind)) + u':' + choice.id;
    if (key != m_pageKey) {
        clearPage();
        m_pageKey = key;
        switch (choice.kind) {
        case TivaneStripsInspectorPage::Kind::source:
            m_page = m_sourcePage
                = new TivaneStripsSourcePage(m_model, m_mix.sources, m_mix.outputs, m_screen.setFocus);
            break;
        case TivaneStripsInspectorPage::Kind::destination:
            m_page = m_destinationPage = new TivaneStripsDestinationPage(
                m_model, m_mix, m_screen.presetName, m_screen.setFocus, m_screen.requestPlugin);
            break;
        case TivaneStripsInspectorPage::Kind::gone: {
            m_page = new QWidget;
            auto* notice = new QVBoxLayout(m_page);
            notice->setContentsMargins(0, 0, 0, 0);
            notice->setSpacing(6);
            m_gone = tivaneStripsWrappedText(choice.goneMessage, 12, Tivane::dim, m_page);
            m_goneHint = tivaneStripsWrappedText(QStringLiteral("Pick another strip in the rack."), 11,
                TivaneStripsLook::withOpacity(Tivane::dim, 0.7), m_page);
            notice->addWidget(m_gone);
            notice->addWidget(m_goneHint);
            break;
        }
        }
        // The page was made without a parent; inserting it gives it to the content widget, which
        // then owns it.
        m_column->insertWidget(0, m_page);
        m_page->show();
    }
    // Runs for a new page as well as a kept one.
    if (m_sourcePage) {
        for (const auto& channel : m_mix.sources.channels())
            if (channel.id == choice.id) {
                m_sourcePage->sync(channel);
                break;
            }
    }
    if (m_destinationPage)
        m_destinationPage->sync(*m_mix.outputs.destination(choice.id));
}

void TivaneStripsInspector::syncCapture()
{
    if (m_sourcePage)
        m_sourcePage->syncCapture();
}

QString TivaneStripsInspector::goneMessage() const
{
    return m_gone ? m_gone->text() : QString();
}

QString TivaneStripsInspector::goneHint() const
{
    return m_goneHint ? m_goneHint->text() : QString();
}

} // namespace olbrix
