#pragma once

#include "core/SourceKind.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace olbrix {

class MixSourcesModel;

// "Mix" for a selected application or input: "In the mix", or "Add to Mix". Main thread.
class AddToMixSection final : public QWidget {
    Q_OBJECT

public:
    // `sources` must outlive the section.
    AddToMixSection(MixSourcesModel& sources, SourceKind kind, QString name, QWidget* parent = nullptr);
    void sync();

    QLabel* inMixLabel() const { return m_inMix; }
    QPushButton* addButton() const { return m_add; }

private:
    MixSourcesModel& m_sources;
    SourceKind m_kind;
    QString m_name;
    QWidget* m_inMixRow = nullptr;
    QLabel* m_inMix = nullptr;
    QPushButton* m_add = nullptr;
};

} // namespace olbrix
