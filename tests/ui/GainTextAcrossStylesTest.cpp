#include "app/chain/MasterChainController.h"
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
        canvas.reset();
        routing.reset();
        strips.reset();
        list.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void settle()
    {
        settleEvents();
        canvas->renderNow();
    }

    // The gain text of the one source in each style, the strip's bare readout with its unit.
    std::vector<std::pair<const char*, QString>> shown() const
    {
        const QString id = QStringLiteral("sys");
        std::vector<std::pair<const char*, QString>> texts;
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
    const struct {
        float gain;
        const char* text;
    } cases[] = {
        { 1.0f, "+0.0 dB" },
        { 2.0f, "+6.0 dB" },
        { 0.5f, "\u22126.0 dB" },
        { 0.0011f, "\u221259.2 dB" },
        { 0.001f, "\u221260.0 dB" },
        { 0.0005f, "\u221266.0 dB" },
        { 0.00011f, "\u221279.2 dB" },
        { 0.0001f, "\u2212\u221E dB" },
        { 0.0f, "\u2212\u221E dB" },
    };
    for (const auto& c : cases) {
        model.chain().setGain(QStringLiteral("sys"), c.gain);
        settle();
        for (const auto& [style, text] : shown())
            EXPECT_EQ(text, QString::fromUtf8(c.text)) << style << " at " << c.gain;
    }
}

} // namespace
} // namespace olbrix::test
