/*
 * Lets the user give one node a symbol or photo of its own and keeps the buttons in step with what
 * is stored. Each action writes to TivaneCanvasCustomize under the node's id and then calls
 * changed(), which tells the canvas and runs sync to read the store back. The panel itself
 * remembers only the name of the symbol last drawn on its icon button.
 */
#include "ui/canvas/panels/TivaneCanvasIdentityPanel.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/blocks/TivaneCanvasSectionLabel.h"
#include "ui/canvas/blocks/TivaneCanvasWideButton.h"
#include "ui/canvas/looks/TivaneCanvasCustomize.h"
#include "ui/canvas/panels/TivaneCanvasPanelContext.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/symbols/Symbols.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace olbrix {

namespace {

// The button is returned without a parent; it gets one when the layout holding it is added to the
// body.
QToolButton* face(const QString& title)
{
    auto* button = new QToolButton;
    button->setText(title);
    button->setFont(TivaneCanvasFont::system(12));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCursor(Qt::PointingHandCursor);
    // The menu indicator is blanked because Qt would otherwise draw an arrow on the icon button,
    // which has a menu, and none on the photo button.
    button->setStyleSheet(QStringLiteral(
        "QToolButton { background: %1; border: none; border-radius: 7px; padding: 8px 6px; color: %2; }"
        "QToolButton::menu-indicator { image: none; width: 0; }")
                              .arg(TivaneCanvasPalette::tile.name(), Tivane::text.name()));
    return button;
}

} // namespace

TivaneCanvasIdentityPanel::TivaneCanvasIdentityPanel(
    const TivaneCanvasPanelContext& context, QString nodeID, QString defaultGlyph, QWidget* parent)
    : TivaneCanvasPanel(context, parent)
    , m_nodeID(std::move(nodeID))
    , m_defaultGlyph(std::move(defaultGlyph))
    , m_icon(face(QStringLiteral("Icon")))
    , m_photo(face(QStringLiteral("Photo")))
    , m_clear(new TivaneCanvasWideButton(QStringLiteral("Clear custom look"), Tivane::dim, true))
{
    setBodySpacing(8);
    body()->addWidget(new TivaneCanvasSectionLabel(QStringLiteral("LOOK"), std::nullopt, Tivane::dim));
    auto* pair = new QHBoxLayout;
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(6);
    pair->addWidget(m_icon, 1);
    pair->addWidget(m_photo, 1);
    body()->addLayout(pair);
    body()->addWidget(m_clear);

    // QToolButton::setMenu does not take ownership, so the menu is made a child of the button and
    // is deleted with it.
    auto* menu = new QMenu(m_icon);
    for (const QString& name : TivaneCanvasCustomize::symbolChoices()) {
        QAction* item = menu->addAction(Symbols::icon(name, Tivane::text), name);
        // The name is captured by value: the loop's reference ends with its iteration, long before
        // a click.
        connect(item, &QAction::triggered, this, [this, name] {
            TivaneCanvasCustomize::setSymbol(name, m_nodeID);
            changed();
        });
    }
    menu->addSeparator();
    // Empties the symbol only. A stored photo stays, and with it the clear button.
    connect(menu->addAction(QStringLiteral("Reset symbol")), &QAction::triggered, this, [this] {
        TivaneCanvasCustomize::setSymbol(std::nullopt, m_nodeID);
        changed();
    });
    m_icon->setMenu(menu);
    // Opens the menu on a plain press; QToolButton's default mode waits for a long one.
    m_icon->setPopupMode(QToolButton::InstantPopup);

    connect(m_photo, &QAbstractButton::clicked, this, [this] {
        const std::optional<QString> path = TivaneCanvasCustomize::pickPhoto();
        // No path means no photo was picked: nothing is written and the canvas is not told.
        if (!path)
            return;
        TivaneCanvasCustomize::setPhotoPath(*path, m_nodeID);
        changed();
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        // Both entries are emptied before changed(), so the canvas is told once, after the second
        // write.
        TivaneCanvasCustomize::setSymbol(std::nullopt, m_nodeID);
        TivaneCanvasCustomize::setPhotoPath(std::nullopt, m_nodeID);
        changed();
    });
}

TivaneCanvasWideButton* TivaneCanvasIdentityPanel::clearButton() const
{
    // isHidden() gives what sync last set on the button itself, whereas isVisible() would also be
    // false while a parent is hidden.
    return m_clear->isHidden() ? nullptr : m_clear;
}

void TivaneCanvasIdentityPanel::changed()
{
    canvas().lookChanged();
    // The store is not watched: read it again now rather than at the next render only.
    sync({});
}

void TivaneCanvasIdentityPanel::sync(const TivaneCanvasPanelChoice&)
{
    const std::optional<QString> symbol = TivaneCanvasCustomize::symbol(m_nodeID);
    const QString shown = symbol.value_or(m_defaultGlyph);
    // Syncs that find the same symbol keep the icon already made.
    if (shown != m_faceSymbol) {
        m_faceSymbol = shown;
        m_icon->setIcon(Symbols::icon(shown, Tivane::text));
    }
    m_clear->setVisible(symbol || TivaneCanvasCustomize::photoURL(m_nodeID));
}

} // namespace olbrix
