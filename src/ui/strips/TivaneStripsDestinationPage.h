#pragma once

#include "app/chain/MixDestination.h"
#include "ui/strips/TivaneStripsID.h"
#include "ui/widgets/KeyedRows.h"

#include <QWidget>
#include <array>
#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QToolButton;

namespace olbrix {

class TivaneStripsInsertRow;
class TivaneStripsNoteBox;
class TivaneStripsPageHeader;
class TivaneStripsPickerRow;
class TivaneStripsPlateButton;
class TivaneStripsReadoutRow;
class TivaneStripsSection;
class ViewModel;
struct TivaneStripsMix;

// The inspector's page for a focused destination: a send's name, the output devices, the insert
// chain, the sources feeding it, its delay figures, Main's chain presets and deleting a send.
// Updated in place by `sync`, rows by id; every edit is one mix-controller operation, the
// screen's focus or its preset-name text. A name field is never written while it has the focus.
// Main thread.
class TivaneStripsDestinationPage final : public QWidget {
    Q_OBJECT

public:
    // `model` and `presetName` (the screen's) must outlive the page.
    TivaneStripsDestinationPage(ViewModel& model, const TivaneStripsMix& mix, QString& presetName,
        std::function<void(const TivaneStripsID&)> setFocus,
        std::function<void(const QString&)> requestPlugin, QWidget* parent = nullptr);

    void sync(const MixDestination& destination);

    // What it shows (tests).
    TivaneStripsPageHeader* header() const { return m_header; }
    // "NAME", "OUTPUT ASSIGNMENT", … in the order shown; hidden ones left out.
    QStringList sectionTitles() const;
    QLineEdit* nameField() const { return m_name; }
    TivaneStripsPickerRow* outputRow(std::uint32_t deviceID) const;
    QLabel* outputSummary() const { return m_summary; }
    TivaneStripsSection* insertsSection() const { return m_insertsSection; }
    int insertRowCount() const { return static_cast<int>(m_inserts.keys().size()); }
    TivaneStripsInsertRow* insertRow(int index) const;
    QLabel* nothingFeeding() const { return m_nothing; }
    TivaneStripsPickerRow* feederRow(const QString& channelID) const { return m_feeders.row(channelID); }
    TivaneStripsReadoutRow* readout(int index) const { return m_readouts[static_cast<std::size_t>(index)]; }
    QLineEdit* presetField() const { return m_presetField; }
    QAbstractButton* saveButton() const;
    // None while no preset is saved.
    QToolButton* recallButton() const;
    QAbstractButton* deleteButton() const;
    TivaneStripsNoteBox* note() const { return m_note; }

private:
    void syncPresets();

    ViewModel& m_model;
    const TivaneStripsMix& m_mix;
    QString& m_presetName;
    std::function<void(const TivaneStripsID&)> m_setFocus;
    std::function<void(const QString&)> m_requestPlugin;
    MixDestination m_destination;
    TivaneStripsPageHeader* m_header = nullptr;
    TivaneStripsSection* m_nameSection = nullptr;
    QLineEdit* m_name = nullptr;
    std::vector<TivaneStripsSection*> m_sections;
    KeyedRows<TivaneStripsPickerRow> m_outputs;
    QLabel* m_summary = nullptr;
    TivaneStripsSection* m_insertsSection = nullptr;
    KeyedRows<TivaneStripsInsertRow> m_inserts;
    QLabel* m_nothing = nullptr;
    KeyedRows<TivaneStripsPickerRow> m_feeders;
    std::array<TivaneStripsReadoutRow*, 5> m_readouts {};
    TivaneStripsSection* m_presetsSection = nullptr;
    QLineEdit* m_presetField = nullptr;
    TivaneStripsPlateButton* m_save = nullptr;
    QToolButton* m_recall = nullptr;
    TivaneStripsSection* m_stripSection = nullptr;
    TivaneStripsPlateButton* m_delete = nullptr;
    TivaneStripsNoteBox* m_note = nullptr;
};

// The look of the strips' single-line text fields.
void styleTivaneStripsField(QLineEdit* field);

} // namespace olbrix
