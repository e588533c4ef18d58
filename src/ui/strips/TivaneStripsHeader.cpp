/*
 * Builds the bar above the strips: a wordmark, the arrangement switch, the plug-in delay chip and
 * the engage button. The buttons do not toggle themselves when clicked, since both button classes
 * empty `nextCheckState`. A layout click goes through `showLayout` and then emits `layoutChosen`,
 * whereas an engage click only asks the run model to start or stop, and the button changes when
 * `sync` next reads that model. `sync` also refreshes the delay figure and must be called by the
 * owner after a change. `showLayout` emits nothing, so the owner can set the switch without
 * hearing its own choice back.
 */
#include "ui/strips/TivaneStripsHeader.h"

#include "app/chain/MixRunModel.h"
#include "app/view/FigureText.h"
#include "app/view/MixFigures.h"
#include "app/view/PresenceText.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsChip.h"
#include "ui/strips/TivaneStripsLook.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/strips/TivaneStripsText.h"
#include "ui/widgets/KeyboardButton.h"
#include "ui/widgets/OwnPalette.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace olbrix {

namespace {

// The accent square with its dark bar.
class Logo final : public QWidget {
public:
    explicit Logo(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        TivaneStripsPaint::fillRounded(painter, QRectF(rect()), 7, Tivane::accent);
        // The bar is centred in the 26-point square: 11.5 + 3 / 2 and 6.5 + 13 / 2 both give 13.
        TivaneStripsPaint::fillRounded(painter, QRectF(11.5, 6.5, 3, 13), 1.5, Tivane::bg);
    }
};

// One caption of the arrangement switch.
class LayoutButton final : public QAbstractButton {
public:
    LayoutButton(const QString& caption, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(caption);
        setCheckable(true);
        KeyboardButton::setUp(*this, 6);
        setFont(TivaneStripsPaint::font(11.5)); // the design's, not the desktop's
    }
    // Leaves 11 points on either side of the caption and 5 above and below. It measures with the
    // same font that `paintEvent` sets, and the two must change together.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(TivaneStripsPaint::font(11.5));
        return { static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 22)),
            static_cast<int>(std::ceil(metrics.height() + 10)) };
    }

protected:
    // Without this override a click would flip the checked state before `clicked` is emitted; here
    // `showLayout` sets it.
    void nextCheckState() override { } // the screen's arrangement decides

    void focusInEvent(QFocusEvent* event) override
    {
        // The base class goes first because it is what takes the Tab stop from the other buttons
        // of the group; the loop below gives it back, and would be undone if it ran earlier.
        QAbstractButton::focusInEvent(event);
        // Qt leaves one Tab stop to a group; here Tab reaches each layout, and Space or Enter
        // chooses it.
        if (group())
            for (QAbstractButton* button : group()->buttons())
                button->setFocusPolicy(Qt::TabFocus);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Only the chosen caption has a plate of its own; the other shows the switch's plate
        // through.
        if (isChecked())
            TivaneStripsPaint::fillRounded(painter, QRectF(rect()), 6, Tivane::lineSoft);
        painter.setFont(TivaneStripsPaint::font(11.5));
        painter.setPen(isChecked() ? Tivane::text : Tivane::dim);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

// The switch's raised plate.
class SwitchPlate final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        TivaneStripsPaint::fillRounded(painter, QRectF(rect()), 8, Tivane::raised);
    }
};

// The engage switch: a dot and a label whose colours follow the engage state. Being checked means
// engaged, while `m_state` holds the finer case that picks the colour.
class EngageButton final : public QAbstractButton {
public:
    explicit EngageButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCheckable(true);
        KeyboardButton::setUp(*this, 7);
    }
    // Lit in amber rather than green while engaged with nothing heard.
    void setState(PresenceText::EngageState state)
    {
        // Set before the early return, so the checked flag is brought into line even when the
        // state has not changed.
        setChecked(state != PresenceText::EngageState::idle);
        if (state == m_state)
            return;
        m_state = state;
        // Needed for a move between two engaged states, where the checked flag stays the same and
        // causes no repaint although the colour may differ.
        update();
    }
    // Width is padding 13, dot 9, gap 8, text and padding 13. The text counts as at least as wide
    // as "Engaged", so a shorter label does not shrink the button and shift its neighbours.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(TivaneStripsPaint::font(11.5));
        return { static_cast<int>(std::ceil(13 + 9 + 8
                     + std::max(metrics.horizontalAdvance(QStringLiteral("Engaged")),
                         metrics.horizontalAdvance(text()))
                     + 13)),
            static_cast<int>(std::ceil(metrics.height() + 12)) };
    }

protected:
    void nextCheckState() override { } // the mix decides; `sync` shows it

    void paintEvent(QPaintEvent*) override
    {
        using namespace TivaneStripsPaint;
        QPainter painter(this);
        const bool engaged = isChecked();
        // Matters only while engaged; an idle button uses the dim and plain text colours below.
        const QColor lit = m_state == PresenceText::EngageState::nowhere ? Tivane::warn : Tivane::accent;
        const QRectF box(rect());
        fillRounded(painter, box, 7, engaged ? TivaneStripsLook::withOpacity(lit, 0.12) : Tivane::raised);
        strokeInside(painter, box, 7, engaged ? lit : Tivane::lineSoft, 1.0);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(engaged ? lit : Tivane::dim);
        // The dot is 9 points across, so starting 4.5 above the centre line centres it vertically.
        painter.drawEllipse(QRectF(13, box.center().y() - 4.5, 9, 9));
        painter.setFont(TivaneStripsPaint::font(11.5));
        painter.setPen(engaged ? lit : Tivane::text);
        // Text starts at 13 + 9 + 8 = 30 points, past the dot and its gap; these numbers must
        // match those in `sizeHint`.
        painter.drawText(box.adjusted(13 + 9 + 8, 0, -13, 0),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }

private:
    PresenceText::EngageState m_state = PresenceText::EngageState::idle;
};

} // namespace

TivaneStripsHeader::TivaneStripsHeader(
    MixRunModel& run, const MixOutputsModel& outputs, const MixFiguresModel& figures, QWidget* parent)
    : QWidget(parent)
    , m_run(run)
    , m_outputs(outputs)
    , m_figures(figures)
{
    setFixedHeight(52);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(14, 0, 14, 0);
    bar->setSpacing(12);

    auto* wordmark = new QHBoxLayout;
    wordmark->setSpacing(9);
    wordmark->addWidget(new Logo(this));
    auto* words = new QVBoxLayout;
    words->setSpacing(1);
    words->setAlignment(Qt::AlignVCenter);
    for (QLabel* word : { tivaneStripsLabel(QStringLiteral("Tivane"),
                              TivaneStripsPaint::font(14, QFont::DemiBold), Tivane::text, this),
             tivaneStripsLabel(QStringLiteral("STRIPS"), TivaneStripsPaint::font(9, QFont::Normal, true, 0.7),
                 Tivane::dim, this) }) {
        // A fixed height keeps each word at its own size, so the pair stays together in the middle
        // instead of sharing out the bar's 52 points.
        word->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        words->addWidget(word);
    }
    wordmark->addLayout(words);
    bar->addLayout(wordmark);

    auto* divider = new QWidget(this);
    divider->setFixedSize(1, 24);
    // Automatic filling paints with the palette's Window colour, which is why the line's colour is
    // set under that role.
    divider->setAutoFillBackground(true);
    OwnPalette::setColour(*divider, QPalette::Window, Tivane::line);
    bar->addWidget(divider);

    auto* plate = new SwitchPlate(this);
    // Fixed in both directions, so the plate hugs its buttons plus the 3-point margins and does
    // not stretch with the bar.
    plate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* switcher = new QHBoxLayout(plate);
    switcher->setContentsMargins(3, 3, 3, 3);
    switcher->setSpacing(2);
    // A group, so that the arrow keys go from one to the other and choose it, as in any choice.
    auto* group = new QButtonGroup(plate);
    // Button `i` stands for `allCases[i]`, a pairing that `showLayout` relies on.
    for (std::size_t i = 0; i < m_layouts.size(); ++i) {
        const TivaneStripsLayout layout = TivaneStripsLayouts::allCases[i];
        auto* button = new LayoutButton(TivaneStripsLayouts::caption(layout), plate);
        // The switch is updated before the signal goes out, so a listener that inspects the
        // buttons already finds the new choice.
        connect(button, &QAbstractButton::clicked, this, [this, layout] {
            showLayout(layout);
            emit layoutChosen(layout);
        });
        m_layouts[i] = button;
        group->addButton(button);
        switcher->addWidget(button);
    }
    bar->addWidget(plate);

    bar->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_pdc = new TivaneStripsChip(QStringLiteral("PDC"), Tivane::warn, this);
    bar->addWidget(m_pdc);
    m_engage = new EngageButton(this);
    // Asks the model at the moment of the click and not the button's checked flag, which may lag
    // until the next `sync`.
    connect(m_engage, &QAbstractButton::clicked, this, [this] {
        if (m_run.isEngaged())
            m_run.disengage();
        else
            m_run.engage();
    });
    bar->addWidget(m_engage);

    // Gives the switch its first choice, rack, without emitting `layoutChosen`.
    showLayout(TivaneStripsLayout::rack);
    sync();
}

// Anything other than rack maps to index 1, which agrees with the button order only while
// `allCases` lists rack first.
QAbstractButton* TivaneStripsHeader::layoutButton(TivaneStripsLayout layout) const
{
    return m_layouts[layout == TivaneStripsLayout::rack ? 0 : 1];
}

// Works with the exclusive group, which refuses to uncheck its current button. Going from the
// first layout to the second, unchecking the first has no effect, and checking the second then
// releases it; the end state is right in either direction.
void TivaneStripsHeader::showLayout(TivaneStripsLayout layout)
{
    for (std::size_t i = 0; i < m_layouts.size(); ++i)
        m_layouts[i]->setChecked(TivaneStripsLayouts::allCases[i] == layout);
}

// Reads everything from the models, so repeated calls are harmless. The tooltip depends only on
// engaged or not, while the state and label also take the outputs into account.
void TivaneStripsHeader::sync()
{
    const bool engaged = m_run.isEngaged();
    static_cast<EngageButton*>(m_engage)->setState(PresenceText::engageState(m_run, m_outputs));
    const QString label = PresenceText::engageLabel(m_run, m_outputs);
    // The layout is asked for a new size only when the label really changes.
    if (m_engage->text() != label) {
        m_engage->setText(label);
        m_engage->updateGeometry();
    }
    m_engage->setToolTip(engaged ? QStringLiteral("Stop running audio through the mix")
                                 : QStringLiteral("Run audio through the mix"));
    m_engage->update();
    m_pdc->setValue(FigureText::milliseconds(MixFigures::largestPluginDelayMs(m_outputs, m_figures)));
}

void TivaneStripsHeader::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Tivane::panel);
}

} // namespace olbrix
