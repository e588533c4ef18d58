/*
 * Shows one mix in four view styles at once and checks that a gain comes out as the same text in
 * each. The fixture owns the model and the views built over it. The test writes a gain into the
 * model's chain, lets the views catch up through settle(), and compares what shown() reads back
 * with FigureText::gain, so settling has to come between the write and the read.
 */
#include "app/chain/MasterChainController.h"
#include "app/view/FigureText.h"
#include "ui/Settle.h"
#include "ui/ViewWorld.h"
#include "ui/canvas/TivaneCanvasView.h"
#include "ui/list/ChannelView.h"
#include "ui/list/MixSection.h"
#include "ui/routing/RoutingCanvasSourceCard.h"
#include "ui/routing/RoutingCanvasStage.h"
#include "ui/routing/RoutingCanvasView.h"
#include "ui/strips/TivaneStripsSourceStrip.h"
#include "ui/strips/TivaneStripsView.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

namespace olbrix::test {
namespace {

// Every style over one mix: a gain reads the same wherever it is shown.
class GainTextAcrossStyles : public ::testing::Test {
protected:
    GainTextAcrossStyles()
    {
        model.chain().addChannel(SystemMixSource {}, QStringLiteral("System Mix"));
        list = std::make_unique<ChannelView>(model);
        strips = std::make_unique<TivaneStripsView>(model);
        routing = std::make_unique<RoutingCanvasView>(model);
        canvas = std::make_unique<TivaneCanvasView>(model);
        for (QWidget* view :
            std::initializer_list<QWidget*> { list.get(), strips.get(), routing.get(), canvas.get() }) {
            view->resize(1100, 720);
            view->show();
        }
        settle();
    }
    ~GainTextAcrossStyles() override
    {
        // The views go first, while the model they were built over is still alive: members are
        // destroyed only after this body. Flushing the deferred deletes here carries out pending
        // deleteLater() calls before the model goes too.
        canvas.reset();
        routing.reset();
        strips.reset();
        list.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void settle()
    {
        settleEvents();
        // Rendered by hand once the events have run, so shown() reads the canvas graph after a
        // render that follows the latest gain.
        canvas->renderNow();
    }

    // The gain text of the one source in each style, the strip's bare readout with its unit.
    std::vector<std::pair<const char*, QString>> shown() const
    {
        const QString id = QStringLiteral("sys");
        std::vector<std::pair<const char*, QString>> texts;
        // A row, strip, card or node that is not found gives an empty text instead of a null
        // dereference, so the comparison reports it under its style's name.
        const SourceRow* row = list->mixSection() ? list->mixSection()->row(id) : nullptr;
        texts.emplace_back("list", row ? row->gainText()->text() : QString());
        const TivaneStripsSourceStrip* strip = strips->sourceStrip(id);
        texts.emplace_back("strips", strip ? strip->gainText() + QStringLiteral(" dB") : QString());
        const auto* card
            = dynamic_cast<RoutingCanvasSourceCard*>(routing->stage()->card(QStringLiteral("s:") + id));
        texts.emplace_back("routing", card ? card->levelText() : QString());
        const TivaneCanvasNode* node = canvas->graph().node(QStringLiteral("src.") + id);
        texts.emplace_back("canvas", node ? node->subtitle : QString());
        return texts;
    }

    ViewWorld model;
    std::unique_ptr<ChannelView> list;
    std::unique_ptr<TivaneStripsView> strips;
    std::unique_ptr<RoutingCanvasView> routing;
    std::unique_ptr<TivaneCanvasView> canvas;
};

TEST_F(GainTextAcrossStyles, EveryStyleReadsAGainTheSameWay)
{
    // Above, at and below the fader's reach, and at the silence floor.
    for (const float gain : { 1.0f, 2.0f, 0.5f, 0.0011f, 0.001f, 0.0005f, 0.00011f, 0.0001f, 0.0f }) {
        model.chain().setGain(QStringLiteral("sys"), gain);
        settle();
        for (const auto& [style, text] : shown())
            EXPECT_EQ(text, FigureText::gain(gain)) << style << " at " << gain;
    }
}

} // namespace
} // namespace olbrix::test
