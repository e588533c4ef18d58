#pragma once

#include "app/shell/ChannelSelection.h"
#include "ui/list/ListDestinationParts.h"

#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace olbrix {

class PluginSheetHost;

class AddToMixSection;
class DestinationsSection;
class EngageSection;
class ViewModel;
class MixSection;
class OutputDeviceDetail;
class PluginPickerSheet;
class RecordSection;
class SourceHeader;

// The destination whose plug-in picker is open.
struct PluginTarget {
    QString id;
    friend bool operator==(const PluginTarget&, const PluginTarget&) = default;
};

// The list ("console") style of the main window's detail area: a grouped form that edits what
// the sidebar's selection means — the whole mix for the system mix, adding and recording for an
// application or an input, Main's use of an output device — or a placeholder when the selected
// application or device is gone. Follows the controllers and inventories as they change, updating
// its widgets in place. Main thread only.
class ChannelView final : public QScrollArea {
    Q_OBJECT

public:
    // Shows and follows `model`'s selection; `model` must outlive the view.
    explicit ChannelView(ViewModel& model, QWidget* parent = nullptr);
    ~ChannelView() override;

    const ChannelSelection& selection() const { return m_selection; }
    const std::optional<PluginTarget>& pluginTarget() const { return m_pluginTarget; }
    PluginPickerSheet* pluginSheet() const;

    // What the form shows now (tests and the main window).
    SourceHeader* header() const { return m_header; }
    MixSection* mixSection() const { return m_mix; }
    DestinationsSection* destinationsSection() const { return m_destinations; }
    EngageSection* engageSection() const { return m_engage; }
    RecordSection* recordSection() const { return m_record; }
    AddToMixSection* addToMixSection() const { return m_addToMix; }
    OutputDeviceDetail* outputDeviceDetail() const { return m_outputDetail; }
    QWidget* routingHint() const { return m_hint; }
    // "App closed" or "Device disconnected" while the selection names nothing; else empty.
    QString placeholderText() const;

public slots:
    // Opens the plug-in picker for the destination (the "Add Plugin" buttons' action).
    void requestPlugin(const QString& destinationID);

private:
    struct Content;
    Content resolve();
    void render();
    // One source's gain or routes changed: only the mix section shows them, in that source's row.
    void syncSource(const QString& sourceID);
    // One destination changed: on the mix's form, its section alone; elsewhere the form reads it
    // whole (Main's use of an output device, where an application goes).
    void syncDestination(const QString& destinationID);
    void build(const Content& content);
    void fill(const Content& content, QVBoxLayout* column);
    void clearContent();
    void closeSheet();
    void setSelection(const ChannelSelection& selection);

    ViewModel& m_model;
    // The parts the destination sections show, taken when the mix is first shown.
    std::optional<ListDestinationParts> m_destinationParts;
    ChannelSelection m_selection;
    std::optional<PluginTarget> m_pluginTarget;
    PluginSheetHost* m_plugins = nullptr;
    QString m_contentKey;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_form = nullptr;
    QLabel* m_placeholder = nullptr;
    SourceHeader* m_header = nullptr;
    MixSection* m_mix = nullptr;
    DestinationsSection* m_destinations = nullptr;
    EngageSection* m_engage = nullptr;
    RecordSection* m_record = nullptr;
    AddToMixSection* m_addToMix = nullptr;
    OutputDeviceDetail* m_outputDetail = nullptr;
    QWidget* m_hint = nullptr;
};

} // namespace olbrix
