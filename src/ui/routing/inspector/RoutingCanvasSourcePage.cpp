/*
 * Shows one source of the mix and turns the user's changes into calls on the sources model. The
 * constructor builds the fixed widgets once and ends in sync(), which finds the channel by its ID
 * and writes the model's values into them, adding route rows as needed. Since sync() writes to the
 * same slider and switch the user moves, it keeps its own writes from coming back as edits.
 */
#include "ui/routing/inspector/RoutingCanvasSourcePage.h"

#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixShownParts.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/FigureText.h"
#include "app/view/MixFigures.h"
#include "ui/routing/blocks/RoutingCanvasDetailRows.h"
#include "ui/routing/blocks/RoutingCanvasGroup.h"
#include "ui/routing/blocks/RoutingCanvasRows.h"
#include "ui/routing/blocks/RoutingCanvasSwitch.h"
#include "ui/routing/blocks/RoutingCanvasToggleRow.h"
#include "ui/routing/inspector/RoutingCanvasInspectorContext.h"
#include "ui/routing/inspector/RoutingCanvasInspectorRules.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace olbrix {

namespace Rules = RoutingCanvasInspectorRules;

namespace {

// Gives nullptr when the source has left the mix, which callers check. The pointer reaches into
// the model's list, so use it before changing the sources.
const MixChannel* findChannel(const MixShownParts& mix, const QString& id)
{
    for (const auto& channel : mix.sources.channels())
        if (channel.id == id)
            return &channel;
    return nullptr;
}

} // namespace

// The context is kept by reference and must outlive the page.
RoutingCanvasSourcePage::RoutingCanvasSourcePage(
    const RoutingCanvasInspectorContext& context, QString channelID, QWidget* parent)
    : RoutingCanvasInspectorPage(parent)
    , m_context(context)
    , m_id(std::move(channelID))
{
    m_routeRows = new RoutingCanvasRows;
    auto* goesTo = new RoutingCanvasGroup(QStringLiteral("Goes to"), m_routeRows);
    goesTo->set(QStringLiteral("Goes to"), std::nullopt,
        QStringLiteral("Turn on every mix this source should feed."));
    addSection(goesTo);

    auto* volume = new QWidget;
    auto* stack = new QVBoxLayout(volume);
    stack->setContentsMargins(13, 13, 13, 13);
    stack->setSpacing(9);
    auto* levelRow = new QHBoxLayout;
    auto* levelKey = new QLabel(QStringLiteral("Level"));
    levelKey->setFont(DesignPaint::font(12.5));
    PaletteFollow::textColour(*levelKey, WidgetStyle::secondary);
    m_level = new QLabel;
    m_level->setFont(DesignPaint::font(13, QFont::DemiBold, true));
    levelRow->addWidget(levelKey);
    levelRow->addStretch(1);
    levelRow->addWidget(m_level);
    stack->addLayout(levelRow);
    m_slider = new QSlider(Qt::Horizontal);
    // Whole steps stand for a linear gain of 0 to 2: one step is 0.0001, and unity gain sits at
    // 10000.
    m_slider->setRange(0, kSteps);
    // 1000 steps, a gain change of 0.1 per page.
    m_slider->setPageStep(kSteps / 20);
    m_slider->setAccessibleName(QStringLiteral("Volume"));
    stack->addWidget(m_slider);
    stack->addWidget(new Divider(Qt::Horizontal));
    auto* muteRow = new QHBoxLayout;
    auto* muteKey = new QLabel(QStringLiteral("Mute"));
    muteKey->setFont(DesignPaint::font(12.5));
    m_mute = new RoutingCanvasSwitch({ 32, 18 });
    m_mute->setAccessibleName(QStringLiteral("Mute"));
    muteRow->addWidget(muteKey);
    muteRow->addStretch(1);
    muteRow->addWidget(m_mute);
    stack->addLayout(muteRow);
    addSection(new RoutingCanvasGroup(QStringLiteral("Volume"), volume));

    m_details = new RoutingCanvasDetailRows;
    addSection(new RoutingCanvasGroup(QStringLiteral("Details"), m_details));
    m_remove = routingCanvasRemoveButton(QStringLiteral("Remove from Mix"));
    addSection(m_remove);

    // Only the user's moves reach here: writes from the model are blocked.
    connect(m_slider, &QSlider::valueChanged, this,
        [this](int value) { m_context.mix.sources.setGain(m_id, static_cast<float>(2.0 * value / kSteps)); });
    // setChecked in sync() emits toggled but not clicked, so showing the model's state does not
    // call flipMute.
    connect(m_mute, &QAbstractButton::clicked, this, &RoutingCanvasSourcePage::flipMute);
    connect(m_remove, &QPushButton::clicked, this, &RoutingCanvasSourcePage::removeFromMix);
    sync();
}

void RoutingCanvasSourcePage::sync()
{
    const MixShownParts& mix = m_context.mix;
    const MixChannel* channel = findChannel(mix, m_id);
    if (!channel)
        return;
    header()->set(channel->name, Rules::kindText(channel->kind), Rules::kindSymbol(channel->kind),
        Rules::kindTint(channel->kind));

    QList<QWidget*> rows;
    QHash<QString, RoutingCanvasToggleRow*> kept;
    for (const auto& destination : mix.outputs.destinations()) {
        // Rows are reused by destination ID. With A and B shown and the mix now holding B and C, B
        // keeps its row, C gets a new one and A is left out.
        RoutingCanvasToggleRow* row = m_routes.value(destination.id);
        if (!row) {
            row = new RoutingCanvasToggleRow;
            // A copy for the lambda, which outlives the loop's reference.
            const QString id = destination.id;
            connect(row, &RoutingCanvasToggleRow::flipped, this,
                [this, id] { m_context.mix.sources.toggleRoute(m_id, id); });
        }
        row->set(destination.name, Rules::mixRole(destination), mix.sources.isRouted(m_id, destination.id));
        kept.insert(destination.id, row);
        rows.append(row);
    }
    // Forgets the rows of destinations that are gone, so routeRow() gives nullptr for them.
    m_routes = kept;
    m_routeRows->setRows(rows);

    const QString level = FigureText::gain(channel->gain);
    if (m_level->text() != level)
        m_level->setText(level);
    // While the handle is held the slider stays where the user has it; the level text still
    // follows the gain.
    if (!m_slider->isSliderDown()) {
        // Without this, setValue would emit valueChanged and write the gain back rounded to a
        // step, or cut to 2 if it was higher.
        const QSignalBlocker blocker(m_slider);
        // Inverse of the slider's handler: a gain of 0.5 gives 5000, and anything above 2 rests at
        // 20000.
        m_slider->setValue(
            static_cast<int>(std::lround(std::clamp(channel->gain, 0.0f, 2.0f) / 2.0 * kSteps)));
    }
    m_mute->setChecked(Rules::isMuted(channel->gain));

    const double delay = Rules::sourceDelayMs(*channel, mix.outputs.destinations(),
        [&mix](const QString& id) { return MixFigures::latencyMs(mix.figures, id); });
    m_details->setRows(
        Rules::sourceDetails(*channel, Rules::routedNames(*channel, mix.outputs.destinations()), delay));
}

// Decides from the channel's state in the model, not from the switch, which may already have
// changed with the click.
void RoutingCanvasSourcePage::flipMute()
{
    const MixShownParts& mix = m_context.mix;
    const MixChannel* channel = findChannel(mix, m_id);
    if (!channel)
        return;
    // The kept gain stays for the next unmute, whichever view mutes again.
    if (channel->isMuted())
        mix.sources.unmute(m_id);
    else
        mix.sources.mute(m_id);
    // Looks the channel up again, as the pointer above may be stale after the change, and sets the
    // switch, slider and level to match.
    sync();
}

void RoutingCanvasSourcePage::removeFromMix()
{
    // Copies: this page goes while it runs.
    const RoutingCanvasInspectorContext& context = m_context;
    const QString id = m_id;
    context.mix.sources.removeChannel(id); // its kept gain goes with it
    emit showMain();
}

} // namespace olbrix
