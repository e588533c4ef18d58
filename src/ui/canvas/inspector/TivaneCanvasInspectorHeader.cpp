/*
 * Lays out a tile, two elided labels and a close button in a row and fills them from one node in a
 * single call. The constructor ends by setting no node, so the header is complete before the first
 * selection arrives. The node is read during the call and its pointer is not kept; the accessors
 * read back what the child widgets hold. A click on the close button is passed on as a signal, and
 * the header itself changes only when its owner sets it again.
 */
#include "ui/canvas/inspector/TivaneCanvasInspectorHeader.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/blocks/TivaneCanvasFrame.h"
#include "ui/canvas/blocks/TivaneCanvasSymbolButton.h"
#include "ui/canvas/graph/TivaneCanvasNode.h"
#include "ui/palettes/Tivane.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/OwnPalette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace olbrix {

// The node's mark centred in a 38-point tile framed in its tint.
class TivaneCanvasInspectorHeader::MarkTile final : public QWidget {
public:
    explicit MarkTile(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(38, 38);
    }

    void set(const QString& mark, const QColor& colour, const QColor& border)
    {
        // The inspector sets the header after each render, so an unchanged node must not cost a
        // repaint of the tile.
        if (mark == m_mark && colour == m_colour && border == m_border)
            return;
        m_mark = mark;
        m_colour = colour;
        m_border = border;
        update();
    }

    // Open to the header, which reads them for its accessors; writing goes through the setter,
    // which also repaints.
    QString m_mark;
    QColor m_colour;
    QColor m_border;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        TivaneCanvasFrame::paint(painter, QRectF(rect()), 11, Tivane::raised, m_border, 1.5);
        painter.setFont(TivaneCanvasFont::mono(10, QFont::DemiBold));
        painter.setPen(m_colour);
        painter.drawText(rect(), Qt::AlignCenter, m_mark);
    }
};

namespace {

// Builds a one-line label that is cut at its end when the column is too narrow. The given parent
// owns it.
ElidedLabel* label(const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* result = new ElidedLabel(parent);
    result->setElideMode(Qt::ElideRight);
    result->setFont(font);
    OwnPalette::setColour(*result, QPalette::WindowText, colour);
    return result;
}

} // namespace

TivaneCanvasInspectorHeader::TivaneCanvasInspectorHeader(QWidget* parent)
    : QWidget(parent)
    , m_tile(new MarkTile(this))
    , m_title(label(TivaneCanvasFont::system(13.5, QFont::DemiBold), Tivane::text, this))
    , m_kind(label(TivaneCanvasFont::mono(10), Tivane::dim, this))
    , m_close(new TivaneCanvasSymbolButton(QStringLiteral("xmark"), 10,
          Contrast::readableInk(Tivane::dim, Tivane::panel, Contrast::kSmallSymbol), this))
{
    m_close->setObjectName(QStringLiteral("canvasInspectorClose"));
    m_close->setToolTip(QStringLiteral("Clear the selection"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    // The words start at 16 + 38 + 12 = 66 from the left edge.
    row->setSpacing(12);
    row->addWidget(m_tile, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setContentsMargins(0, 0, 0, 0);
    words->setSpacing(3);
    words->addWidget(m_title);
    words->addWidget(m_kind);
    // Takes the spare height below the two labels, so they stay at the top beside the tile instead
    // of spreading out.
    words->addStretch(1);
    // The stretch gives the words the width left by the tile and the button; a long title is cut
    // there and does not push the button out.
    row->addLayout(words, 1);
    row->addWidget(m_close, 0, Qt::AlignTop);
    // The selection is the canvas's, so the click is only reported here.
    connect(m_close, &QAbstractButton::clicked, this, &TivaneCanvasInspectorHeader::closeClicked);
    set(nullptr);
}

// Null stands for no selection. A node's tint colours both the mark and the border; without a node
// the two differ.
void TivaneCanvasInspectorHeader::set(const TivaneCanvasNode* node)
{
    if (node)
        m_tile->set(node->mark, node->tint, node->tint);
    else
        m_tile->set(QStringLiteral("\u2014"), Tivane::dim, Tivane::lineSoft);
    m_title->setFullText(node ? node->title : QStringLiteral("Nothing selected"));
    m_kind->setFullText(node ? node->kindLabel : QStringLiteral("Click a node"));
    m_close->setVisible(node != nullptr);
}

QString TivaneCanvasInspectorHeader::mark() const
{
    return m_tile->m_mark;
}

QColor TivaneCanvasInspectorHeader::markColour() const
{
    return m_tile->m_colour;
}

QColor TivaneCanvasInspectorHeader::tileBorder() const
{
    return m_tile->m_border;
}

QString TivaneCanvasInspectorHeader::title() const
{
    // The whole title, even when the label shows it cut.
    return m_title->fullText();
}

QString TivaneCanvasInspectorHeader::kindLabel() const
{
    return m_kind->fullText();
}

} // namespace olbrix
