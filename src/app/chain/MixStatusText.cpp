#include "app/chain/MixStatusText.h"

#include <cmath>

namespace olbrix::MixStatusText {

namespace {
const QString kFailureSeparator = QStringLiteral("; ");
}

QString initial()
{
    return QStringLiteral("Idle. Engage to run audio through the mix.");
}

QString idle()
{
    return QStringLiteral("Idle.");
}

QString noOutput()
{
    return QStringLiteral("No destination has an output. Pick an output for Main.");
}

QString noDestinationStarted(const QStringList& failures)
{
    return QStringLiteral("No destination could start — ") + failures.join(kFailureSeparator);
}

QString nothingOpened(const QStringList& failures)
{
    return QStringLiteral("Nothing could be opened — ") + failures.join(kFailureSeparator);
}

QString engaged(qsizetype sources, qsizetype destinations, const QStringList& failures)
{
    QString text
        = QStringLiteral("Mixing %1 source%2 → %3 %4")
              .arg(sources)
              .arg(sources == 1 ? QString() : QStringLiteral("s"))
              .arg(destinations)
              .arg(destinations == 1 ? QStringLiteral("destination") : QStringLiteral("destinations"));
    if (!failures.isEmpty())
        text += QStringLiteral(" \u26A0\uFE0F ") + failures.join(kFailureSeparator);
    return text;
}

QString sendRemoved(const QString& destinationName)
{
    return QStringLiteral("Removed ") + destinationName + QStringLiteral(".");
}

QString failure(const QString& name, const QString& description)
{
    return name + QStringLiteral(": ") + description;
}

QString added(const QString& name)
{
    return QStringLiteral("Added ") + name + QStringLiteral(" to the mix.");
}

QString ownOutputRefused()
{
    return QStringLiteral("OLBRIX's own output cannot be a source: it would feed back into itself.");
}

QString couldNotAdd(const QString& name, const QString& description)
{
    return QStringLiteral("Could not add ") + name + QStringLiteral(": ") + description;
}

QString removed()
{
    return QStringLiteral("Removed from the mix.");
}

QString mixEmpty()
{
    return QStringLiteral("Mix is empty.");
}

QString outputSummary(const OutputRoute& route, qsizetype driftOff)
{
    if (route.asDirect())
        return QStringLiteral("1 output — playing direct, no aggregate.");
    if (const auto* aggregate = route.asAggregate()) {
        const QString outputs = QString::number(aggregate->others.size() + 1);
        if (driftOff > 0)
            return outputs + QStringLiteral(" outputs — OLBRIX built the aggregate, drift off for %1.").arg(driftOff);
        return outputs + QStringLiteral(" outputs — OLBRIX built the aggregate, drift-compensated.");
    }
    return QStringLiteral("No output — goes nowhere yet.");
}

QString switched(const QString& destinationName, const QString& summary)
{
    return destinationName + QStringLiteral(" → ") + summary;
}

QString couldNotSwitch(const QString& destinationName, const QString& description)
{
    return QStringLiteral("Could not switch ") + destinationName + QStringLiteral(" outputs: ") + description;
}

QString clockMaster(const std::optional<QString>& uid)
{
    return QStringLiteral("Clock master → ") + uid.value_or(QStringLiteral("default policy"));
}

QString drift(bool on, const QString& uid)
{
    return QStringLiteral("Drift ") + (on ? QStringLiteral("on") : QStringLiteral("off"))
        + QStringLiteral(" for ") + uid;
}

QString delayPad(double milliseconds)
{
    // The live path carries no delay from the pad: a delay plug-in on a send does that.
    return QStringLiteral("Delay pad %1 ms stored for output (use Send+Delay plug-in for live path)")
        .arg(QString::number(milliseconds, 'f', 0));
}

} // namespace olbrix::MixStatusText
