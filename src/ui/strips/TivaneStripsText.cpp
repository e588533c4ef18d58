/*
 * Makes the strips console's labels and recolours them. Every label starts in tivaneStripsLabel
 * and takes its colour through setTivaneStripsLabelColour, which later updates can call again.
 */
#include "ui/strips/TivaneStripsText.h"

#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsLook.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/OwnPalette.h"

namespace olbrix {

QLabel* tivaneStripsLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Set to plain so that a name containing markup shows literally.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    setTivaneStripsLabelColour(label, colour);
    return label;
}

void setTivaneStripsLabelColour(QLabel* label, const QColor& colour)
{
    // Strips recolour on each sync; returning early spares an unchanged label a palette change.
    if (OwnPalette::shows(*label, QPalette::Active, QPalette::WindowText, colour))
        return;
    OwnPalette::setColour(*label, QPalette::WindowText, colour);
}

QLabel* tivaneStripsBlockLabel(const QString& text, QWidget* parent)
{
    auto* label = tivaneStripsLabel(text, TivaneStripsPaint::font(8.5, QFont::Normal, true, 1.0),
        // Over the strip's dark fill and the raised one alike.
        Contrast::readableInk(Contrast::readableOver(TivaneStripsLook::withOpacity(Tivane::dim, 0.85),
                                  Tivane::bg, Contrast::kSmallText),
            Tivane::raised, Contrast::kSmallText),
        parent);
    // Fills the block's width at a fixed height.
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Clicks on the heading reach the strip beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace olbrix
