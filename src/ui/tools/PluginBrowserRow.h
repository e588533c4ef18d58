#pragma once

#include "core/AudioUnitDescriptor.h"

#include <QWidget>

class QLabel;

namespace olbrix {

class Badge;

// One effect in the plug-in browser: name and maker, its format badge and, when it is not
// sandbox-safe, the orange "in-proc" badge; below, when it has one, that its side-chain input is
// silent. Updated in place. Main thread only.
class PluginBrowserRow : public QWidget {
    Q_OBJECT

public:
    explicit PluginBrowserRow(const AudioUnitDescriptor& descriptor, QWidget* parent = nullptr);

    void setDescriptor(const AudioUnitDescriptor& descriptor);
    const AudioUnitDescriptor& descriptor() const { return m_descriptor; }

    QLabel* nameLabel() const { return m_name; }
    QLabel* makerLabel() const { return m_maker; }
    // Shown only for an effect with a side-chain input.
    QLabel* sideChainLabel() const { return m_sideChain; }
    Badge* formatBadge() const { return m_format; }
    // Shown only for an effect hosted in the application's own process.
    Badge* inProcessBadge() const { return m_inProcess; }

private:
    AudioUnitDescriptor m_descriptor;
    QLabel* m_name;
    QLabel* m_maker;
    QLabel* m_sideChain;
    Badge* m_format;
    Badge* m_inProcess;
};

} // namespace olbrix
