#include "ui/shell/WindowFit.h"

#include <algorithm>

namespace olbrix {

QSize fittedWindowSize(const QSize& wanted, const QSize& minimum, const QRect& available)
{
    if (available.isEmpty())
        return wanted; // no screen to go by
    const QSize room = available.size() - kWindowDecorationAllowance;
    QSize size(std::min(wanted.width(), room.width()), std::min(wanted.height(), room.height()));
    if (!minimum.isEmpty())
        size = size.expandedTo(minimum);
    return size.expandedTo(QSize(1, 1));
}

} // namespace olbrix
