#pragma once

#include "app/chain/MixChannel.h"
#include "ui/strips/TivaneStripsID.h"
#include "ui/widgets/KeyedRows.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QLabel;
class QSlider;

namespace olbrix {

class TivaneStripsNoteBox;
class TivaneStripsPageHeader;
class TivaneStripsPickerRow;
class TivaneStripsPlateButton;
class TivaneStripsSection;
class ViewModel;
class MixOutputsModel;
class MixSourcesModel;

// The capture section's record button: a dot, "Record this source" or "Stop", and the running
// take's time whenever something records.
class TivaneStripsRecordButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit TivaneStripsRecordButton(QWidget* parent = nullptr);
    void set(bool recordingThis, const QString& elapsed);
    bool recordingThis() const { return m_recordingThis; }
    const QString& elapsed() const { return m_elapsed; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_recordingThis = false;
    QString m_elapsed;
};

// The inspector's page for a focused source: its fader on the strips' gain law, the destinations
// it feeds, recording it, and removing it. Updated in place by `sync`; every edit goes to the mix
// or capture controller, or the screen's focus. Main thread.
class TivaneStripsSourcePage final : public QWidget {
    Q_OBJECT

public:
    // The slider's steps over the whole scale.
    static constexpr int kSteps = 10000;

    // `model` must outlive the page; `setFocus` moves the screen's focus.
    TivaneStripsSourcePage(ViewModel& model, MixSourcesModel& sources, MixOutputsModel& outputsModel,
        std::function<void(const TivaneStripsID&)> setFocus, QWidget* parent = nullptr);

    void sync(const MixChannel& channel);
    // The capture's running time changed.
    void syncCapture();

    // What it shows (tests).
    TivaneStripsPageHeader* header() const { return m_header; }
    TivaneStripsSection* faderSection() const { return m_fader; }
    QSlider* slider() const { return m_slider; }
    QAbstractButton* unityButton() const;
    TivaneStripsPickerRow* outputRow(const QString& destinationID) const
    {
        return m_outputs.row(destinationID);
    }
    QAbstractButton* addDestinationButton() const;
    TivaneStripsRecordButton* recordButton() const { return m_record; }
    QLabel* captureStatus() const { return m_status; }
    QAbstractButton* revealButton() const;
    QAbstractButton* removeButton() const;
    TivaneStripsNoteBox* note() const { return m_note; }

private:
    void removeFromMix();

    ViewModel& m_model;
    MixSourcesModel& m_sources;
    MixOutputsModel& m_outputsModel;
    std::function<void(const TivaneStripsID&)> m_setFocus;
    MixChannel m_channel;
    TivaneStripsPageHeader* m_header = nullptr;
    TivaneStripsSection* m_fader = nullptr;
    QSlider* m_slider = nullptr;
    TivaneStripsPlateButton* m_unity = nullptr;
    KeyedRows<TivaneStripsPickerRow> m_outputs;
    TivaneStripsPlateButton* m_addDestination = nullptr;
    TivaneStripsRecordButton* m_record = nullptr;
    QLabel* m_status = nullptr;
    TivaneStripsPlateButton* m_reveal = nullptr;
    TivaneStripsPlateButton* m_remove = nullptr;
    TivaneStripsNoteBox* m_note = nullptr;
};

} // namespace olbrix
