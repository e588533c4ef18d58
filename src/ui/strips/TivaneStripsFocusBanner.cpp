/*
 * Builds the selection card once and refills it on each `sync`, which asks `tivaneStripsBanner`
 * for the content and stores it in `m_content`. That optional is the shared state: when it is
 * empty the banner hides and the rest of `sync` is skipped, so the child widgets keep their
 * previous values. Otherwise its `trailing` case decides whether the source button, the row of
 * output toggles or neither shows. The click handlers read `m_content` when pressed, not when
 * connected, so one button serves every selection. They act through the two mix models or
 * `m_setFocus` and do not redraw the card themselves.
 */
#include "ui/strips/TivaneStripsFocusBanner.h"

#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/ViewModel.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsLook.h"
#include "ui/strips/TivaneStripsOutputToggle.h"
#include "ui/strips/TivaneStripsPageWidgets.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/strips/TivaneStripsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace olbrix {

namespace {

// The 34 × 34 mark: its text over a bar of its tint.
class Mark final : public QWidget {
public:
    explicit Mark(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(34, 34);
    }
    // Repaints on each call without comparing, so it may be called with unchanged values.
    void set(const QString& text, const QColor& tint)
    {
        m_text = text;
        m_tint = tint;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 6, 6);
        // The clip rounds the tint bar's lower corners along with the plate, as both are plain
        // rectangles.
        painter.setClipPath(clip);
        painter.fillRect(rect(), Tivane::raised);
        painter.fillRect(QRectF(0, height() - 4, width(), 4), m_tint);
        painter.setFont(TivaneStripsPaint::font(9, QFont::DemiBold, true));
        painter.setPen(m_tint);
        // The text is centred in the area above the 4-point bar, the upper 30 of 34 points, and
        // not in the whole square.
        painter.drawText(QRectF(0, 0, width(), height() - 4), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_tint;
};

// Font, radius and padding are the same in both states, so only the colours tell them apart.
// Already in the mix, the button takes accent text on a 12% accent fill, and its edge is an
// invalid `QColor`; otherwise it is a raised plate with a soft edge.
TivaneStripsPlateButton::Look sourceLook(bool inMix)
{
    TivaneStripsPlateButton::Look look;
    look.font = TivaneStripsPaint::font(11.5);
    look.text = inMix ? Tivane::accent : Tivane::text;
    look.fill = inMix ? TivaneStripsLook::withOpacity(Tivane::accent, 0.12) : Tivane::raised;
    look.edge = inMix ? QColor() : Tivane::lineSoft;
    look.radius = 7;
    look.padding = { 12, 6, 12, 6 };
    return look;
}

// The on state inverts the plate, background-coloured text on solid accent; the size stays the
// same because font and padding do not depend on `on`.
TivaneStripsPlateButton::Look toggleLook(bool on)
{
    TivaneStripsPlateButton::Look look;
    look.font = TivaneStripsPaint::font(10, QFont::Normal, true);
    look.text = on ? Tivane::bg : Tivane::dim;
    look.fill = on ? Tivane::accent : Tivane::raised;
    look.edge = Tivane::lineSoft;
    look.radius = 6;
    look.padding = { 9, 5, 9, 5 };
    return look;
}

} // namespace

TivaneStripsFocusBanner::TivaneStripsFocusBanner(ViewModel& model, MixSourcesModel& sources,
    MixOutputsModel& outputs, std::function<void(const TivaneStripsID&)> setFocus, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_sources(sources)
    , m_outputs(outputs)
    , m_setFocus(std::move(setFocus))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* card = new QHBoxLayout(this);
    card->setContentsMargins(18, 9, 18, 9);
    card->setSpacing(11);
    m_mark = new Mark(this);
    card->addWidget(m_mark);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_name = tivaneStripsLabel({}, TivaneStripsPaint::font(13, QFont::DemiBold), Tivane::text, this);
    m_sub = tivaneStripsLabel({}, TivaneStripsPaint::font(10, QFont::Normal, true), Tivane::dim, this);
    lines->addWidget(m_name);
    lines->addWidget(m_sub);
    card->addLayout(lines);
    card->addSpacerItem(new QSpacerItem(10, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // Starts with no text and the "not in the mix" look; `sync` sets both whenever the button is
    // offered.
    m_source = new TivaneStripsPlateButton({}, sourceLook(false), this);
    connect(m_source, &QAbstractButton::clicked, this, [this] {
        if (!m_content)
            return;
        // Works on a copy, because focusing a strip or adding a channel changes what the banner
        // follows, and a `sync` during the call would replace `m_content` under a reference.
        const TivaneStripsBannerContent content = *m_content;
        if (content.trailing == TivaneStripsBannerContent::Trailing::showStrip)
            m_setFocus(TivaneStripsID::source(content.channelID));
        else if (content.trailing == TivaneStripsBannerContent::Trailing::addToMix)
            m_sources.addChannel(content.kind, content.name);
    });
    card->addWidget(m_source);

    // The toggles sit in a box of their own so that `sync` can show or hide the whole row with one
    // call.
    m_toggleBox = new QWidget(this);
    auto* toggles = new QHBoxLayout(m_toggleBox);
    toggles->setContentsMargins(0, 0, 0, 0);
    toggles->setSpacing(5);
    m_toggles.setLayout(toggles);
    card->addWidget(m_toggleBox);
    // Comes last because `sync` writes to every child made above.
    sync();
}

// Must run again whenever the selection, the processes, the devices or the mix change, as nothing
// in this class subscribes to them. The content is replaced first, since visibility, texts and
// toggles all derive from it.
void TivaneStripsFocusBanner::sync()
{
    using Trailing = TivaneStripsBannerContent::Trailing;
    m_content = tivaneStripsBanner(m_model.selection(), m_model.processes(), m_model.devices(),
        m_sources.channels(),
        [this](const AudioProcessInfo& process) { return m_model.displayName(process); });
    setVisible(m_content.has_value());
    if (!m_content)
        return;
    const TivaneStripsBannerContent& content = *m_content;
    // `m_mark` is typed as a plain `QWidget` because `Mark` is local to this file; the cast holds
    // as the constructor stores nothing else there.
    static_cast<Mark*>(m_mark)->set(content.mark, content.tint);
    m_name->setText(content.name);
    m_sub->setText(content.sub);

    const bool offersSource
        = content.trailing == Trailing::addToMix || content.trailing == Trailing::showStrip;
    m_source->setVisible(offersSource);
    if (offersSource) {
        const bool inMix = content.trailing == Trailing::showStrip;
        m_source->setText(
            inMix ? QStringLiteral("In the mix \u2014 show strip") : QStringLiteral("Add to mix"));
        m_source->setLook(sourceLook(inMix));
        // The two captions differ in length, so the layout has to ask for the size again.
        m_source->updateGeometry();
    }

    const bool toggles = content.trailing == Trailing::outputToggles;
    m_toggleBox->setVisible(toggles);
    // One key per destination, in the mix's order, and none unless an output device is shown.
    // Because the orders agree, a row's index is also its index in `destinations`.
    QStringList keys;
    const auto& destinations = m_outputs.destinations();
    if (toggles)
        for (const auto& destination : destinations)
            keys.append(destination.id);
    m_toggles.sync(
        keys,
        [this](const QString& destinationID) {
            auto* toggle = new TivaneStripsPlateButton({}, toggleLook(false), m_toggleBox);
            // Captures the destination's id and not a reference to it, since the button outlives
            // this `sync` and the list may change. The device and the on state are read at the
            // click, so they are those of the latest `sync`.
            connect(toggle, &QAbstractButton::clicked, this, [this, toggle, destinationID] {
                if (m_content)
                    toggleOutput(
                        m_outputs, destinationID, m_content->deviceUID, toggle->property("on").toBool());
            });
            return toggle;
        },
        [&](TivaneStripsPlateButton* toggle, qsizetype index) {
            const MixDestination& destination = destinations[static_cast<std::size_t>(index)];
            // A toggle is lit when the destination's outputs include the shown device. The answer
            // is kept in the "on" property, where the click handler finds it.
            const bool on = destination.outputUIDs.contains(content.deviceUID);
            toggle->setProperty("on", on);
            toggle->setText(destination.name);
            toggle->setLook(toggleLook(on));
            toggle->updateGeometry();
            toggle->setToolTip(TivaneStripsPaint::plainToolTip(
                QStringLiteral("Send %1 to %2").arg(destination.name, content.deviceName)));
        });
}

// Both tests are needed. `isVisibleTo(this)` ignores whether the banner itself is hidden, and a
// `sync` without content returns before updating the button, which may still count as visible from
// the previous selection.
TivaneStripsPlateButton* TivaneStripsFocusBanner::sourceButton() const
{
    return m_content && m_source->isVisibleTo(this) ? m_source : nullptr;
}

// Guards against leftover rows in the same way as `sourceButton`: without content, or with the box
// hidden, the list is empty even if `m_toggles` still holds buttons.
std::vector<TivaneStripsPlateButton*> TivaneStripsFocusBanner::outputToggles() const
{
    std::vector<TivaneStripsPlateButton*> result;
    if (!m_content || !m_toggleBox->isVisibleTo(this))
        return result;
    for (const QString& key : m_toggles.keys())
        result.push_back(m_toggles.row(key));
    return result;
}

void TivaneStripsFocusBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), TivaneStripsLook::withOpacity(Tivane::panel, 0.6));
    // A one-point rule along the bottom edge, drawn after the translucent panel so that it stays
    // at full strength.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Tivane::line);
}

} // namespace olbrix
