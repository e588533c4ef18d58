/*
 * Base of the inspector's panels: it stacks a text above a body widget and shows one or the other.
 * A panel fills the body when it is built; afterwards each sync() can name what is gone through
 * setGone(), or clear that text and update the widgets in place. The model getters only forward to
 * the context's mix, so nothing of the mix is cached here.
 */
#include "ui/canvas/panels/TivaneCanvasPanel.h"

#include "app/chain/MixFiguresModel.h"
#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixShownParts.h"
#include "app/chain/MixSourcesModel.h"
#include "ui/canvas/panels/TivaneCanvasPanelContext.h"
#include "ui/canvas/panels/TivaneCanvasPanelParts.h"
#include "ui/palettes/Tivane.h"

#include <QLabel>
#include <QVBoxLayout>

namespace olbrix {

TivaneCanvasPanel::TivaneCanvasPanel(const TivaneCanvasPanelContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_bodyWidget(new QWidget(this))
    , m_gone(TivaneCanvasPanelParts::text(12, Tivane::dim, this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_gone);
    outer->addWidget(m_bodyWidget);
    m_gone->hide();
    m_body = new QVBoxLayout(m_bodyWidget);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(18);
}

MixSourcesModel& TivaneCanvasPanel::sources() const
{
    return m_context.mix.sources;
}

MixOutputsModel& TivaneCanvasPanel::outputs() const
{
    return m_context.mix.outputs;
}

MixInsertsModel& TivaneCanvasPanel::inserts() const
{
    return m_context.mix.inserts;
}

MixFiguresModel& TivaneCanvasPanel::figures() const
{
    return m_context.mix.figures;
}

MixRunModel& TivaneCanvasPanel::run() const
{
    return m_context.mix.run;
}

QString TivaneCanvasPanel::goneText() const
{
    // Asks isHidden(), not isVisible(): a label in a panel that is not on screen yet is not
    // visible although nobody hid it, and its text must still be reported.
    return m_gone->isHidden() ? QString() : m_gone->text();
}

void TivaneCanvasPanel::setBodySpacing(int spacing)
{
    m_body->setSpacing(spacing);
}

void TivaneCanvasPanel::setGone(const QString& text)
{
    if (m_gone->text() != text)
        m_gone->setText(text);
    m_gone->setVisible(!text.isEmpty());
    // Both lines test the same text, so the message and the body are not shown together.
    m_bodyWidget->setVisible(text.isEmpty());
}

} // namespace olbrix
