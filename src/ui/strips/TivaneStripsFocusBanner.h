#pragma once

#include "ui/strips/TivaneStripsBannerContent.h"
#include "ui/strips/TivaneStripsID.h"
#include "ui/widgets/KeyedRows.h"

#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace olbrix {

class TivaneStripsPlateButton;
class ViewModel;
class MixOutputsModel;
class MixSourcesModel;

// The card under the strips' header that describes the sidebar's selection: an application or
// input device with "Add to mix" (or "In the mix — show strip"), an output device with one toggle
// per destination, or the card of one that is gone. Nothing for the system mix. Follows the
// selection, the process and device lists as they publish (hidden devices too) and the mix.
// Main thread.
class TivaneStripsFocusBanner final : public QWidget {
    Q_OBJECT

public:
    // `setFocus` moves the screen's focus. `model` must outlive the banner.
    TivaneStripsFocusBanner(ViewModel& model, MixSourcesModel& sources, MixOutputsModel& outputs,
        std::function<void(const TivaneStripsID&)> setFocus, QWidget* parent = nullptr);

    void sync();

    // What it shows (tests): none while hidden.
    const std::optional<TivaneStripsBannerContent>& content() const { return m_content; }
    // "Add to mix" or "In the mix — show strip"; none otherwise.
    TivaneStripsPlateButton* sourceButton() const;
    // The output toggles, in the mix's destination order.
    std::vector<TivaneStripsPlateButton*> outputToggles() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewModel& m_model;
    MixSourcesModel& m_sources;
    MixOutputsModel& m_outputs;
    std::function<void(const TivaneStripsID&)> m_setFocus;
    std::optional<TivaneStripsBannerContent> m_content;
    QWidget* m_mark = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_sub = nullptr;
    TivaneStripsPlateButton* m_source = nullptr;
    QWidget* m_toggleBox = nullptr;
    KeyedRows<TivaneStripsPlateButton> m_toggles;
};

} // namespace olbrix
