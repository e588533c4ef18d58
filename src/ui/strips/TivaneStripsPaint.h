#pragma once

#include "ui/widgets/DesignPaint.h"

#include <QVector>

// Drawing helpers of the strips console's custom-painted widgets: the shared design-point helpers
// and the strips' own dash patterns. Main thread.
namespace olbrix::TivaneStripsPaint {

using DesignPaint::actionText;
using DesignPaint::drawElided;
using DesignPaint::fillRounded;
using DesignPaint::font;
using DesignPaint::plainToolTip;
using DesignPaint::strokeInside;

inline const QVector<qreal> kCardDash { 5, 4 };
inline const QVector<qreal> kSlotDash { 3, 2 };

} // namespace olbrix::TivaneStripsPaint
