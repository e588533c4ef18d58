#include "CanvasWorld.h"
#include "TextFit.h"
#include "ui/canvas/graph/TivaneCanvasGraph.h"
#include "ui/widgets/PluginPickerSheet.h"

namespace olbrix::test {
namespace {

// The canvas as the main window holds it at its default (1280 × 800) and minimum (960 × 620)
// sizes, less the menu bar and the toolbar.
const QSize kSizes[] = { { 1280, 740 }, { 960, 560 } };

class CanvasTextFit : public CanvasFixture {
protected:
    // Every node of the graph in turn, and none: the whole canvas lays out its texts whole.
    void expectEveryPanelWhole(const char* mix)
    {
        for (const QSize size : kSizes) {
            auto& v = show({}, size);
            std::vector<std::optional<QString>> ids { std::nullopt };
            for (const auto& node : v.graph().nodes)
                ids.push_back(node.id);
            for (const auto& id : ids) {
                v.setSelectedID(id);
                settle();
                drawn();
                const auto cuts = cutTexts(v);
                EXPECT_TRUE(cuts.empty()) << mix << " at " << size.width() << "x" << size.height()
                                          << ", selected " << id.value_or("nothing").toStdString() << ":\n"
                                          << describe(cuts);
            }
            view.reset();
        }
    }

    QString addSendOn(const std::string& uid)
    {
        auto& chain = model.chain();
        chain.addSend();
        const QString send = chain.destinations().back().id;
        chain.toggleRoute(appSourceID(), send);
        chain.setOutputs({ QString::fromStdString(uid) }, send);
        return send;
    }

    void addPlugin(const QString& destinationID)
    {
        auto& v = show();
        v.requestPlugin(destinationID);
        settle();
        ASSERT_TRUE(v.pluginSheet());
        model.lastCatalog()->finish();
        v.pluginSheet()->pick(0);
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !model.chain().isBusy(); }));
        view.reset();
    }
};

TEST_F(CanvasTextFit, AnEmptyMix)
{
    expectEveryPanelWhole("an empty mix");
}

TEST_F(CanvasTextFit, OneSourceOnOneOutput)
{
    // The output panel of Main's only output: its facts end with the "Clock" row.
    model.chain().addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
    expectEveryPanelWhole("one source on one output");
}

TEST_F(CanvasTextFit, TwoOutputsASendAndAPlugin)
{
    // Main on two outputs: their panels show LIVE SYNC and the HDMI pad hint.
    auto& chain = model.chain();
    chain.addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
    chain.setOutputs({ speakersUID(), usbUID() }, MasterChainController::mainID);
    addSendOn(MixWorld::usbUID);
    addPlugin(MasterChainController::mainID);
    ASSERT_EQ(chain.destination(MasterChainController::mainID)->chain.slotList().size(), 1u);
    expectEveryPanelWhole("two outputs, a send and a plug-in");
}

} // namespace
} // namespace olbrix::test
