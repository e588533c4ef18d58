/*
 * Shows the form for whatever is selected and keeps it current as devices, processes and the mix
 * change. Changes of the inventories, the selection or the run reach render(), where resolve()
 * turns the selection into a Content whose key is compared with that of the form on show. A new
 * key makes build() drop the old widgets and fill() create the next ones; an unchanged key only
 * syncs the sections that exist. A change to one source or one destination goes straight to its
 * own section where the form has one. Section pointers are null for whatever the current form
 * lacks, so they are tested before use.
 */
#include "ui/list/ChannelView.h"

#include "app/chain/MasterChainModel.h"
#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/PickerCatalog.h"
#include "app/view/ViewModel.h"
#include "app/view/ViewRecorder.h"
#include "ui/list/AddToMixSection.h"
#include "ui/list/DestinationsSection.h"
#include "ui/list/EngageSection.h"
#include "ui/list/MixSection.h"
#include "ui/list/OutputDeviceDetail.h"
#include "ui/list/RecordSection.h"
#include "ui/list/SourceHeader.h"
#include "ui/widgets/FocusSafety.h"
#include "ui/widgets/FormSection.h"
#include "ui/widgets/PluginPickerSheet.h"
#include "ui/widgets/PluginSheetHost.h"
#include "ui/widgets/ReadingOrder.h"
#include "ui/widgets/ScrollFit.h"
#include "ui/widgets/SymbolGlyph.h"

#include <QLabel>
#include <QVBoxLayout>

namespace olbrix {

namespace {

const QString kAppClosed = QStringLiteral("App closed");
const QString kDeviceDisconnected = QStringLiteral("Device disconnected");

// Returns a copy rather than a pointer, so the result does not depend on how long the caller's
// list lives; empty when no process has the id.
std::optional<AudioProcessInfo> processWithID(const QList<AudioProcessInfo>& processes, std::uint32_t id)
{
    for (const auto& process : processes)
        if (process.id == id)
            return process;
    return std::nullopt;
}

// Joins the three parts with middle dots: the direction, the transport's name, then the channel
// summary.
QString deviceSubtitle(const QString& direction, const AudioDeviceInfo& device)
{
    const QString dot = QStringLiteral(" \u00B7 ");
    return direction + dot + device.transport.displayName() + dot + device.channelSummary();
}

} // namespace

// What the selection means at this moment, worked out afresh by resolve() and not kept. A
// placeholder carries only its text, key and id; the other kinds carry a title and subtitle.
struct ChannelView::Content {
    enum class Kind { mix, app, input, output, placeholder };
    Kind kind = Kind::mix;
    // Changes when the form must be built anew: another selection, or found ↔ gone.
    QString key;
    QString title;
    QString subtitle;
    QString placeholder;
    // The process object id or the device id, depending on the kind; stays 0 for the mix.
    std::uint32_t id = 0;
    // Set whenever the kind is input or output, which lets fill() dereference it without a test.
    std::optional<AudioDeviceInfo> device;
};

ChannelView::ChannelView(ViewModel& model, QWidget* parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_selection(model.selection())
{
    m_plugins = new PluginSheetHost(model, this);
    // The picker can close by itself, so the target is cleared here once no sheet is left;
    // otherwise pluginTarget() would go on naming a destination with no picker open.
    connect(m_plugins, &PluginSheetHost::changed, this, [this] {
        if (!m_plugins->sheet())
            m_pluginTarget.reset();
    });
    setObjectName(QStringLiteral("channelView"));
    FocusSafety::setFocusHome(this);
    scrollsControls(*this);
    ReadingOrder::readInRows(this);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    m_form = new QVBoxLayout(page);
    m_form->setContentsMargins(20, 12, 20, 12);
    // The stretch stays last: build() inserts the content at index 0, above it, which holds a
    // short form at the top of the page.
    m_form->addStretch(1);
    setWidget(page);

    connect(&m_model, &ViewModel::devicesChanged, this, &ChannelView::render);
    connect(&m_model, &ViewModel::processesChanged, this, &ChannelView::render);
    connect(&m_model, &ViewModel::selectionChanged, this, &ChannelView::setSelection);
    // No resolved key is empty while m_contentKey still is, so this first call builds the form.
    render();
}

// Deleting the page here, before the members go, matters because the destination sections refer to
// m_destinationParts. Left to the base class, they would be destroyed after it.
ChannelView::~ChannelView()
{
    closeSheet();
    // The sections go while the view is still whole.
    delete takeWidget();
}

PluginPickerSheet* ChannelView::pluginSheet() const
{
    return m_plugins->sheet();
}

// Reads back the property that fill() stored on the label; empty when the form is not a
// placeholder.
QString ChannelView::placeholderText() const
{
    return m_placeholder ? m_placeholder->property("placeholder").toString() : QString();
}

void ChannelView::setSelection(const ChannelSelection& selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    render();
}

// Tries the mix, then an application, then an input; whatever is left is taken to be an output, so
// output() must be non-null by then. An id that is no longer in the inventory gives a placeholder.
ChannelView::Content ChannelView::resolve()
{
    Content content;
    if (m_selection.sourceAs<SystemMixSource>()) {
        content.kind = Content::Kind::mix;
        content.key = QStringLiteral("mix");
        content.title = QStringLiteral("Mix");
        content.subtitle = QStringLiteral("Sources \u2192 per-destination inserts \u2192 outputs");
        return content;
    }
    if (const auto* app = m_selection.sourceAs<AppSource>()) {
        content.id = app->processObjectID;
        const auto process = processWithID(m_model.processes(), app->processObjectID);
        if (!process) {
            content.kind = Content::Kind::placeholder;
            // The prefix separates gone from found. If process 42 quits, the key goes from
            // "app.42" to "closed.app.42", and render() swaps the form for the placeholder.
            content.key = QStringLiteral("closed.app.%1").arg(content.id);
            content.placeholder = kAppClosed;
            return content;
        }
        content.kind = Content::Kind::app;
        content.key = QStringLiteral("app.%1").arg(content.id);
        content.title = m_model.displayName(*process);
        content.subtitle = QStringLiteral("App \u00B7 pid ") + QString::number(process->pid);
        return content;
    }
    const auto* input = m_selection.sourceAs<InputDeviceSource>();
    const bool isInput = input != nullptr;
    content.id = isInput ? input->deviceID : m_selection.output()->deviceID;
    // Held in a local because deviceWithID() returns a pointer that is read on the following
    // lines; the device is then copied into the content.
    const QList<AudioDeviceInfo> devices = m_model.devices();
    if (const AudioDeviceInfo* device = deviceWithID(devices, content.id))
        content.device = *device;
    if (!content.device) {
        content.kind = Content::Kind::placeholder;
        content.key = QStringLiteral("gone.%1.%2")
                          .arg(isInput ? QStringLiteral("in") : QStringLiteral("out"))
                          .arg(content.id);
        content.placeholder = kDeviceDisconnected;
        return content;
    }
    content.kind = isInput ? Content::Kind::input : Content::Kind::output;
    // The direction is part of the key because one device can be selected either way: device 7
    // gives "in.7" or "out.7", and each needs a different form.
    content.key
        = QStringLiteral("%1.%2").arg(isInput ? QStringLiteral("in") : QStringLiteral("out")).arg(content.id);
    content.title = content.device->name;
    content.subtitle
        = deviceSubtitle(isInput ? QStringLiteral("Input") : QStringLiteral("Output"), *content.device);
    return content;
}

// The title is not part of the key, so a renamed device or application keeps its widgets and only
// gets a new header text. For a placeholder with an unchanged key nothing below applies.
void ChannelView::render()
{
    const Content content = resolve();
    if (content.key != m_contentKey) {
        build(content);
        return;
    }
    if (m_header)
        m_header->set(content.title, content.subtitle);
    if (m_mix)
        m_mix->sync();
    if (m_destinations)
        m_destinations->sync();
    if (m_engage)
        m_engage->sync();
    if (m_addToMix)
        m_addToMix->sync();
    if (m_outputDetail && content.device)
        m_outputDetail->sync(*content.device);
    if (m_record)
        m_record->sync();
}

// The connection outlives the mix form, so this can be called while another form is shown; it then
// does nothing.
void ChannelView::syncSource(const QString& sourceID)
{
    if (m_mix)
        m_mix->syncSource(sourceID);
}

// Where only one destination changed, this spares the others a sync. fill() sets
// m_destinationParts before it makes m_destinations, so the parts exist once the section pointer
// is non-null.
void ChannelView::syncDestination(const QString& destinationID)
{
    if (!m_destinations) {
        render();
        return;
    }
    const auto destination = m_destinationParts->outputs.destination(destinationID);
    DestinationSection* section = m_destinations->section(destinationID);
    // The destination has been removed or has no section yet. render() then lets
    // DestinationsSection::sync() add and drop sections.
    if (!destination || !section) {
        render();
        return;
    }
    section->sync(destination->name);
}

// The old widgets live on until the event loop deletes them, so they are hidden and taken out of
// the layout at once. Clearing the pointers keeps a render() in between from syncing a discarded
// section.
void ChannelView::clearContent()
{
    if (m_content) {
        m_form->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater(); // a click inside it may be what changed the selection's meaning
    }
    m_content = nullptr;
    m_placeholder = nullptr;
    m_header = nullptr;
    m_mix = nullptr;
    m_destinations = nullptr;
    m_engage = nullptr;
    m_record = nullptr;
    m_addToMix = nullptr;
    m_outputDetail = nullptr;
    m_hint = nullptr;
}

void ChannelView::build(const Content& content)
{
    clearContent();
    // Stored before fill(), so a render() arriving while the sections are being made would find
    // the same key and not build again.
    m_contentKey = content.key;
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_form->insertWidget(0, m_content);
    fill(content, column);
    m_content->show();
}

void ChannelView::fill(const Content& content, QVBoxLayout* column)
{

    // Returns before the model's chain is asked for, so showing a placeholder does not bring the
    // controllers into being.
    if (content.kind == Content::Kind::placeholder) {
        auto* mark = new QLabel(m_content);
        makeSecondary(mark);
        showSymbol(mark, QStringLiteral("xmark.circle"), 28);
        mark->setAlignment(Qt::AlignCenter);
        m_placeholder = new QLabel(content.placeholder, m_content);
        m_placeholder->setObjectName(QStringLiteral("placeholder"));
        m_placeholder->setProperty("placeholder", content.placeholder);
        m_placeholder->setProperty("symbol", QStringLiteral("xmark.circle"));
        m_placeholder->setAlignment(Qt::AlignCenter);
        QFont font = m_placeholder->font();
        font.setPointSizeF(font.pointSizeF() * 1.5);
        font.setBold(true);
        m_placeholder->setFont(font);
        makeSecondary(m_placeholder);
        column->addSpacing(120);
        column->addWidget(mark);
        column->addWidget(m_placeholder);
        return;
    }

    // The controllers are made on first use; their changes re-render the form.
    auto& chain = m_model.chain();
    // Made once and then kept, since DestinationsSection holds a reference to it, and so does a
    // discarded section still waiting for deletion.
    if (!m_destinationParts)
        m_destinationParts.emplace(
            ListDestinationParts { m_model, chain.outputs(), chain.inserts(), chain.figures() });
    // fill() runs for every new form, but the senders stay the same. Without UniqueConnection each
    // rebuild would add another connection and one change would render several times. Qt can only
    // detect duplicates for member functions, so the slot must not become a lambda.
    const auto reconnect = [this](auto* sender, auto signal) {
        connect(sender, signal, this, &ChannelView::render, Qt::UniqueConnection);
    };
    reconnect(&chain.sources(), &MixSourcesModel::channelsChanged);
    connect(&chain.sources(), &MixSourcesModel::sourceChanged, this, &ChannelView::syncSource,
        Qt::UniqueConnection);
    reconnect(&chain.outputs(), &MixOutputsModel::destinationsChanged);
    connect(&chain.outputs(), &MixOutputsModel::destinationChanged, this, &ChannelView::syncDestination,
        Qt::UniqueConnection);
    reconnect(&chain.sources(), &MixSourcesModel::presenceChanged);
    reconnect(&chain.run(), &MixRunModel::isEngagedChanged);
    reconnect(&chain.run(), &MixRunModel::statusLineChanged);
    reconnect(&chain.inserts(), &MixInsertsModel::isBusyChanged);

    // Stays null for an output device, which has nothing to record, and when the model offers no
    // recorder; the form then has no record section.
    ViewRecorder* recorder = nullptr;
    if (content.kind != Content::Kind::output) {
        recorder = m_model.recorder();
        if (recorder)
            reconnect(recorder, &ViewRecorder::changed);
    }

    // The order of the addWidget() calls is the order on screen. The record section is only
    // created here and is added after the switch, so it comes last in each form.
    switch (content.kind) {
    case Content::Kind::mix:
        m_header = new SourceHeader(
            content.title, content.subtitle, QStringLiteral("slider.vertical.3"), m_content);
        column->addWidget(m_header);
        m_mix = new MixSection(m_model, chain.sources(), chain.outputs(), m_content);
        column->addWidget(m_mix);
        m_destinations = new DestinationsSection(
            *m_destinationParts, [this](const QString& id) { requestPlugin(id); }, m_content);
        column->addWidget(m_destinations);
        m_engage = new EngageSection(chain.run(), chain.figures(), m_content);
        column->addWidget(m_engage);
        if (recorder)
            m_record = new RecordSection(*recorder, SystemMixSource {}, m_content);
        break;
    case Content::Kind::app:
        m_header = new SourceHeader(content.title, content.subtitle, QStringLiteral("app"), m_content);
        column->addWidget(m_header);
        m_addToMix = new AddToMixSection(chain.sources(), AppSource { content.id }, content.title, m_content);
        column->addWidget(m_addToMix);
        m_hint = new RoutingHintNote(m_content);
        column->addWidget(m_hint);
        if (recorder)
            m_record = new RecordSection(*recorder, AppSource { content.id }, m_content);
        break;
    case Content::Kind::input:
        m_header = new SourceHeader(content.title, content.subtitle, QStringLiteral("mic"), m_content);
        column->addWidget(m_header);
        m_addToMix = new AddToMixSection(
            chain.sources(), InputDeviceSource { content.id }, content.title, m_content);
        column->addWidget(m_addToMix);
        m_hint = new RoutingHintNote(m_content);
        column->addWidget(m_hint);
        if (recorder)
            m_record = new RecordSection(*recorder, InputDeviceSource { content.id }, m_content);
        break;
    case Content::Kind::output:
        m_header
            = new SourceHeader(content.title, content.subtitle, QStringLiteral("hifispeaker"), m_content);
        column->addWidget(m_header);
        m_outputDetail = new OutputDeviceDetail(chain.outputs(), *content.device, m_content);
        column->addWidget(m_outputDetail);
        break;
    // Already handled by the early return above; listed so that the switch names every kind.
    case Content::Kind::placeholder:
        break;
    }
    if (m_record)
        column->addWidget(m_record);
}

// A request made while a picker is open is ignored, so the open picker keeps its target.
void ChannelView::requestPlugin(const QString& destinationID)
{
    if (m_plugins->sheet())
        return;
    // Set before open(), so that if the host reports a change without a sheet, the handler in the
    // constructor clears the target and nothing sets it again.
    m_pluginTarget = PluginTarget { destinationID };
    m_plugins->open(destinationID);
}

void ChannelView::closeSheet()
{
    m_pluginTarget.reset();
    m_plugins->close();
}

} // namespace olbrix
