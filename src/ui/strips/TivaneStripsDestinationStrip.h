#pragma once

#include "app/chain/MixDestination.h"
#include "ui/strips/TivaneStripsCard.h"

#include <array>
#include <functional>

class QAbstractButton;
class QLabel;

namespace olbrix {

class TivaneStripsBand;
class TivaneStripsMenuRow;
class TivaneStripsNamePlate;
class TivaneStripsSlotRow;
class TivaneStripsTinyButton;
class ViewModel;
class MixFiguresModel;
class MixInsertsModel;
class MixOutputsModel;
class MixSourcesModel;

// The strip of one destination (Main or a send): MAIN or SEND with its added latency (and a
// send's "×"), three INSERTS rows, how many sources feed it and an OUT menu of output devices,
// the PDC block and "+ FX". Keeps no state: `sync` redraws it in place from the destination, the
// mix controller and the model's lists; the latency is read when it is drawn. Main thread.
class TivaneStripsDestinationStrip final : public TivaneStripsCard {
    Q_OBJECT

public:
    // `requestPlugin` opens the plug-in picker for this destination. `model` must outlive the strip.
    TivaneStripsDestinationStrip(ViewModel& model, MixSourcesModel& sources, MixOutputsModel& outputs,
        MixInsertsModel& insertsModel, MixFiguresModel& figures,
        std::function<void(const QString&)> requestPlugin, QWidget* parent = nullptr);

    void sync(const MixDestination& destination, bool isSelected);
    const QString& destinationID() const { return m_destination.id; }

    // What it shows (tests).
    TivaneStripsSlotRow* insertRow(int index) const { return m_inserts[static_cast<std::size_t>(index)]; }
    TivaneStripsSlotRow* inRow() const { return m_in; }
    TivaneStripsMenuRow* outRow() const { return m_out; }
    TivaneStripsTinyButton* fxButton() const { return m_fx; }
    QAbstractButton* removeButton() const { return m_remove; }
    TivaneStripsNamePlate* namePlate() const { return m_plate; }
    QString bandText() const;
    // The band's "Σ" latency; empty while hidden.
    QString bandLatencyText() const;
    QLabel* pdcValue() const { return m_pdc; }
    QString activeText() const;

private:
    void buildOutMenu();
    void pressInsert(int index);

    ViewModel& m_model;
    MixSourcesModel& m_sources;
    MixOutputsModel& m_outputs;
    MixInsertsModel& m_insertsModel;
    MixFiguresModel& m_figures;
    std::function<void(const QString&)> m_requestPlugin;
    MixDestination m_destination;
    TivaneStripsBand* m_band = nullptr;
    QLabel* m_kind = nullptr;
    QLabel* m_latency = nullptr;
    QAbstractButton* m_remove = nullptr;
    std::array<TivaneStripsSlotRow*, 3> m_inserts {};
    TivaneStripsSlotRow* m_in = nullptr;
    TivaneStripsMenuRow* m_out = nullptr;
    QLabel* m_pdc = nullptr;
    QLabel* m_active = nullptr;
    TivaneStripsTinyButton* m_fx = nullptr;
    TivaneStripsNamePlate* m_plate = nullptr;
};

} // namespace olbrix
