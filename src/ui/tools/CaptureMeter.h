#pragma once

#include "ui/widgets/MeterBar.h"

namespace olbrix {

// The capture window's level meter: the same drawing as `MeterBar`, 160 × 10.
class CaptureMeter : public MeterBar {
    Q_OBJECT

public:
    explicit CaptureMeter(QWidget* parent = nullptr)
        : MeterBar(parent)
    {
        setFixedSize(160, 10);
    }
};

} // namespace olbrix
