#pragma once

#include "ui/strips/TivaneStripsID.h"
#include "ui/strips/TivaneStripsLayout.h"
#include "ui/strips/TivaneStripsMix.h"
#include "ui/widgets/PluginSheetHost.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QHBoxLayout;
class QScrollArea;

namespace olbrix {

class PluginPickerSheet;
class TivaneStripsAddTile;
class TivaneStripsFocusBanner;
class TivaneStripsInspector;
class TivaneStripsCardRow;
class TivaneStripsDestinationStrip;
class TivaneStripsEmptyNote;
class TivaneStripsFooter;
class TivaneStripsHeader;
class TivaneStripsSourceStrip;
class TivaneStripsTrunk;
class ViewModel;

// The strips console, the "strips" style of the main window's detail area: one strip per mix
// source and per destination in a rack or in two tiers, with the header, the banner row, the
// inspector column and the footer. Owns the style's view state — the focused strip, the
// arrangement and the picker's target — from fixed initial values for as long as it lives (the
// gains the M buttons keep are the mix controller's, shared with every style); the focus follows
// the model's selection. Strips are updated in place by id as the mix, the capture, the devices
// and the processes change. Main thread only.
class TivaneStripsView final : public QWidget {
    Q_OBJECT

public:
    // `model` must outlive the view.
    explicit TivaneStripsView(ViewModel& model, QWidget* parent = nullptr);
    ~TivaneStripsView() override;

    const TivaneStripsID& stripFocus() const { return m_focus; }
    void setStripFocus(const TivaneStripsID& focus);
    TivaneStripsLayout stripsLayout() const { return m_layout; }
    void setStripsLayout(TivaneStripsLayout layout);
    const std::optional<TivaneStripsPluginTarget>& pluginTarget() const { return m_pluginTarget; }
    PluginPickerSheet* pluginSheet() const { return m_plugins->sheet(); }
    // The chain-preset name field's text, kept across focus changes.
    const QString& presetName() const { return m_presetName; }

    // What it shows (tests).
    TivaneStripsHeader* header() const { return m_header; }
    TivaneStripsFooter* footer() const { return m_footer; }
    TivaneStripsFocusBanner* banner() const { return m_banner; }
    TivaneStripsInspector* inspector() const { return m_inspector; }
    QScrollArea* stripArea() const { return m_area; }
    TivaneStripsSourceStrip* sourceStrip(const QString& channelID) const
    {
        return m_sources.value(channelID);
    }
    TivaneStripsDestinationStrip* destinationStrip(const QString& id) const
    {
        return m_destinations.value(id);
    }
    TivaneStripsAddTile* addTile() const { return m_addTile; }
    TivaneStripsTrunk* trunk() const { return m_trunk; }
    TivaneStripsEmptyNote* emptyNote() const { return m_emptyNote; }
    // The tiers' captions ("SOURCES", "DESTINATIONS"); hidden in the rack.
    QLabel* tierLabel(int tier) const { return tier == 0 ? m_sourcesLabel : m_destinationsLabel; }
    // The widgets of the first row (the rack, or the sources tier) and of the destinations tier,
    // left to right.
    std::vector<QWidget*> rowItems(int tier) const;

public slots:
    // Opens the plug-in picker for the destination.
    void requestPlugin(const QString& destinationID);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void placeEmptyNote();

private:
    void refresh();
    // One source's gain or routes changed: its strip, and the inspector while it shows that source.
    void syncSource(const QString& sourceID);
    void syncStrips();
    void arrange();
    void followSelection();
    void closeSheet();

    ViewModel& m_model;
    TivaneStripsMix m_mix;
    TivaneStripsID m_focus = TivaneStripsID::destination(QStringLiteral("main"));
    TivaneStripsLayout m_layout = TivaneStripsLayout::rack;
    std::optional<TivaneStripsPluginTarget> m_pluginTarget;
    QString m_presetName;
    PluginSheetHost* m_plugins = nullptr;

    TivaneStripsHeader* m_header = nullptr;
    TivaneStripsFocusBanner* m_banner = nullptr;
    QScrollArea* m_area = nullptr;
    TivaneStripsCardRow* m_content = nullptr;
    QLabel* m_sourcesLabel = nullptr;
    QLabel* m_destinationsLabel = nullptr;
    QWidget* m_firstRow = nullptr;
    QWidget* m_secondRow = nullptr;
    QHBoxLayout* m_firstRowLayout = nullptr;
    QHBoxLayout* m_secondRowLayout = nullptr;
    TivaneStripsTrunk* m_trunk = nullptr;
    TivaneStripsAddTile* m_addTile = nullptr;
    TivaneStripsEmptyNote* m_emptyNote = nullptr;
    TivaneStripsInspector* m_inspector = nullptr;
    TivaneStripsFooter* m_footer = nullptr;
    QHash<QString, TivaneStripsSourceStrip*> m_sources;
    QHash<QString, TivaneStripsDestinationStrip*> m_destinations;
    // What the rows hold now, so they are re-laid only when it changes.
    QStringList m_arranged;
};

} // namespace olbrix
