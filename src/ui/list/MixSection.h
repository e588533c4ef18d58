#pragma once

#include <QString>
#include <QWidget>
#include <map>

class QLabel;
class QMenu;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace olbrix {

class FormSection;
class MixOutputsModel;
class MixSourcesModel;
class ViewModel;

// One source of the mix: name, gain label and slider, where it goes, remove. Main thread.
class SourceRow final : public QWidget {
    Q_OBJECT

public:
    // The slider's steps per unit of linear gain; its range is 0 to 2.
    static constexpr int kSliderScale = 1000;

    SourceRow(MixSourcesModel& sources, const MixOutputsModel& outputs, const QString& sourceID,
        QWidget* parent = nullptr);
    // Shows the controller's current values; a slider under the user's hand keeps its place.
    void sync();

    QSlider* slider() const { return m_slider; }
    QLabel* gainText() const { return m_gain; }
    QToolButton* routeButton() const { return m_route; }
    QToolButton* removeButton() const { return m_remove; }

private:
    void fillRouteMenu();

    MixSourcesModel& m_sources;
    const MixOutputsModel& m_outputs;
    QString m_id;
    QLabel* m_name = nullptr;
    QLabel* m_gain = nullptr;
    QSlider* m_slider = nullptr;
    QToolButton* m_route = nullptr;
    QMenu* m_routeMenu = nullptr;
    QToolButton* m_remove = nullptr;
};

// "Sources in the mix": one row per source, the empty-mix note and "Add Source". Rows are kept by
// source id and updated in place. Main thread.
class MixSection final : public QWidget {
    Q_OBJECT

public:
    // `model` gives the sources a user can add; the parts must outlive the section.
    MixSection(ViewModel& model, MixSourcesModel& sources, const MixOutputsModel& outputs,
        QWidget* parent = nullptr);
    void sync();
    // One source's gain or routes changed: its row alone.
    void syncSource(const QString& sourceID);

    SourceRow* row(const QString& sourceID) const;
    QLabel* emptyNote() const { return m_empty; }
    QToolButton* addSourceButton() const { return m_addSource; }

private:
    void fillAddSourceMenu();

    ViewModel& m_model;
    MixSourcesModel& m_sources;
    const MixOutputsModel& m_outputs;
    FormSection* m_section = nullptr;
    QLabel* m_empty = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::map<QString, SourceRow*> m_rows;
    QToolButton* m_addSource = nullptr;
    QMenu* m_addMenu = nullptr;
};

} // namespace olbrix
