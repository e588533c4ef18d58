#pragma once

#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QTimer;

namespace au {
class AudioUnit;
}

namespace olbrix {

class ParameterControl;

// The editor every unit has: one row per parameter of its tree, in the tree's order: a slider, a
// toggle for on/off values, a choice for listed values, and a readout alone for values the effect
// reports (refreshed while the editor is shown), under a note when the effect's side-chain input
// is silent. The rows scroll when they are many. Used when the
// unit offers no editor of its own. Holds the unit while it lives. Main thread only.
class GenericPluginEditor final : public QWidget {
    Q_OBJECT

public:
    // How often reported values are read again.
    static constexpr int kRefreshMilliseconds = 100;
    // Taller than this, the rows scroll.
    static constexpr int kMaximumHeight = 560;

    // `note`, when given, heads the rows (why the plug-in's own editor is not shown).
    explicit GenericPluginEditor(
        std::shared_ptr<au::AudioUnit> unit, const QString& note = {}, QWidget* parent = nullptr);

    // The control of the parameter with that identifier; none when the unit has no such parameter.
    ParameterControl* control(const QString& identifier) const;
    // Reads the reported values again (what the refresh timer does).
    void refreshReadouts();

    QSize sizeHint() const override;

private:
    std::shared_ptr<au::AudioUnit> m_unit;
    QWidget* m_rows = nullptr;
    QLabel* m_note = nullptr;
    std::vector<ParameterControl*> m_readouts;
    QTimer* m_refresh = nullptr;
};

} // namespace olbrix
