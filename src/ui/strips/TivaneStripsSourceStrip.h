#pragma once

#include "app/chain/MixChannel.h"
#include "ui/strips/TivaneStripsCard.h"

#include <array>

class QLabel;
class QVBoxLayout;

namespace olbrix {

class TivaneStripsBand;
class TivaneStripsFader;
class TivaneStripsMenuRow;
class TivaneStripsNamePlate;
class TivaneStripsSlotRow;
class TivaneStripsTinyButton;
class ViewModel;
class MixOutputsModel;
class MixSourcesModel;

// The strip of one mix source: its kind and how many destinations it feeds, three ASSIGN rows
// that switch routes, its input and an OUT menu, the dB-law fader, REC and M, and its name plate.
// Keeps no state: `sync` redraws it in place from the channel and the model's lists, and every
// edit goes to the mix or capture controller. Main thread.
class TivaneStripsSourceStrip final : public TivaneStripsCard {
    Q_OBJECT

public:
    // `model` must outlive the strip.
    TivaneStripsSourceStrip(
        ViewModel& model, MixSourcesModel& sources, MixOutputsModel& outputs, QWidget* parent = nullptr);

    void sync(const MixChannel& channel, bool isSelected);
    const QString& channelID() const { return m_channel.id; }

    // What it shows (tests).
    TivaneStripsSlotRow* assignRow(int index) const { return m_assign[static_cast<std::size_t>(index)]; }
    TivaneStripsSlotRow* inRow() const { return m_in; }
    TivaneStripsMenuRow* outRow() const { return m_out; }
    TivaneStripsFader* fader() const { return m_fader; }
    TivaneStripsTinyButton* recButton() const { return m_rec; }
    TivaneStripsTinyButton* muteButton() const { return m_mute; }
    TivaneStripsNamePlate* namePlate() const { return m_plate; }
    QString kindText() const;
    QString routeText() const;
    QString gainText() const;
    QString openText() const;

private:
    void buildOutMenu();
    void pressAssign(int index);
    void pressRecord();
    void pressMute();

    ViewModel& m_model;
    MixSourcesModel& m_sources;
    MixOutputsModel& m_outputs;
    MixChannel m_channel;
    TivaneStripsBand* m_band = nullptr;
    QLabel* m_kind = nullptr;
    QLabel* m_route = nullptr;
    std::array<TivaneStripsSlotRow*, 3> m_assign {};
    TivaneStripsSlotRow* m_in = nullptr;
    TivaneStripsMenuRow* m_out = nullptr;
    TivaneStripsFader* m_fader = nullptr;
    QLabel* m_gain = nullptr;
    QLabel* m_open = nullptr;
    TivaneStripsTinyButton* m_rec = nullptr;
    TivaneStripsTinyButton* m_mute = nullptr;
    TivaneStripsNamePlate* m_plate = nullptr;
};

// A vertical block of rows under a strip's band: padded 6 at the sides and `top` above.
QVBoxLayout* tivaneStripsBlock(QVBoxLayout* column, int top, int spacing = 2);

} // namespace olbrix
