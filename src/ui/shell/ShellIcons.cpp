#include "ui/shell/ShellIcons.h"

#include <QPainter>
#include <QPen>

// The shell's resources live in a static library; they must be registered by name, outside any
// namespace, before the first use.
static void registerShellResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(shell);
        return true;
    }();
    (void)registered;
}

namespace olbrix {

QIcon waveformIcon()
{
    registerShellResources();
    return QIcon(QStringLiteral(":/shell/waveform.svg"));
}

QIcon applicationIcon()
{
    registerShellResources();
    // Drawn here, at the sizes a window's icon is sent in: a scalable icon is drawn again for each
    // new window, at six sizes (a few milliseconds of the main thread at each opening).
    const QIcon scalable(QStringLiteral(":/shell/olbrix.svg"));
    QIcon icon;
    for (const int side : { 16, 24, 32, 48, 64 })
        icon.addPixmap(scalable.pixmap(QSize(side, side), 1.0));
    return icon;
}

QPixmap dashedApplicationSymbol(int size, const QColor& color)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.2, Qt::DashLine);
    painter.setPen(pen);
    const qreal inset = 1.5;
    painter.drawRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), 3, 3);
    return pixmap;
}

QPixmap dotSymbol(int size, const QColor& color)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, size, size));
    return pixmap;
}

} // namespace olbrix
