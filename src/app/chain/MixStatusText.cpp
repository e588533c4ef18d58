/*
 * Builds the sentences the mix shows to the user, from plain values and with no state of its own.
 * Most functions return a finished sentence; a few return a fragment for another to take in, as
 * `failure` entries fit the lists that are joined after a headline. Device and source names are
 * joined by `MixPresence::joinedNames`, and the verb follows their number.
 */
#include "app/chain/MixStatusText.h"

#include "app/chain/MixPresence.h"

#include <cmath>

namespace olbrix::MixStatusText {

namespace {
// Stands between failures, which can hold commas of their own: "Mic: not connected; Player: not
// running".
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

// Each noun follows its own count, and zero takes the plural: 1 and 2 give "Mixing 1 source → 2
// destinations", 0 and 1 give "Mixing 0 sources → 1 destination". Failures follow a warning sign
// on the same line, so a mix that opened only in part still reads as engaged.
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

// One entry for the failure lists above, without a closing full stop since the separator or the
// line's end follows it.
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

// `driftOff` counts for an aggregate only; a direct route and a missing one ignore it.
QString outputSummary(const OutputRoute& route, qsizetype driftOff)
{
    if (route.asDirect())
        return QStringLiteral("1 output — playing direct, no aggregate.");
    if (const auto* aggregate = route.asAggregate()) {
        // `others` leaves out one device of the aggregate, hence the 1 added: two others make "3
        // outputs". With `driftOff` at 1 the line ends in "drift off for 1.", with 0 in
        // "drift-compensated."
        const QString outputs = QString::number(aggregate->others.size() + 1);
        if (driftOff > 0)
            return outputs
                + QStringLiteral(" outputs — OLBRIX built the aggregate, drift off for %1.").arg(driftOff);
        return outputs + QStringLiteral(" outputs — OLBRIX built the aggregate, drift-compensated.");
    }
    return QStringLiteral("No output — goes nowhere yet.");
}

// The summary brings its own full stop, as those of `outputSummary` do: "Main → 1 output — playing
// direct, no aggregate."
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
    // No uid means no clock was picked, which reads as "default policy"; a chosen one is shown as
    // its uid, not as a device name.
    return QStringLiteral("Clock master → ") + uid.value_or(QStringLiteral("default policy"));
}

// `MixRun` builds this text again on later ticks and compares it with the status line to see
// whether it still stands. The same name and seconds must therefore give the same text, with
// nothing in it that varies, such as a running count.
QString playsNothing(const QString& destinationName, int seconds)
{
    return QStringLiteral("%1 plays nothing: its output has played no audio for %2 s.")
        .arg(destinationName)
        .arg(seconds);
}

QString playsAgain(const QString& destinationName)
{
    return destinationName + QStringLiteral(" plays again.");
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

namespace {
// A clause without a full stop, so that callers can join several. The list must not be empty: no
// names would leave only " are gone".
QString gone(const QStringList& devices)
{
    return MixPresence::joinedNames(devices)
        + (devices.size() == 1 ? QStringLiteral(" is gone") : QStringLiteral(" are gone"));
}

QString back(const QStringList& devices)
{
    return MixPresence::joinedNames(devices)
        + (devices.size() == 1 ? QStringLiteral(" is back") : QStringLiteral(" are back"));
}
} // namespace

QString engagedWithoutOutput(const QStringList& failures)
{
    return QStringLiteral("Engaged with no output — ") + failures.join(kFailureSeparator);
}

QString noOutputLeft(const QString& destinationName)
{
    return destinationName + QStringLiteral(" has no output.");
}

QString outputsLost(const QString& destinationName, const QStringList& devices)
{
    // Two devices give "Main has no output: Sink A and Sink B are gone."
    return destinationName + QStringLiteral(" has no output: ") + gone(devices) + QStringLiteral(".");
}

QString playingAtOwnOutputs(const QStringList& sources)
{
    return MixPresence::joinedNames(sources)
        + (sources.size() == 1 ? QStringLiteral(" plays at its own output again.")
                               : QStringLiteral(" play at their own outputs again."));
}

QString outputsBack(const QString& destinationName, const QStringList& devices)
{
    return destinationName + QStringLiteral(" plays again: ") + back(devices) + QStringLiteral(".");
}

// `playing` is the number of outputs in use after the change, not how many changed. With 1
// playing, Sink A gone and Sink B back it reads "Main plays on 1 output: Sink A is gone, Sink B is
// back." At least one list must hold a name, or nothing follows the colon.
QString outputsChanged(const QString& destinationName, qsizetype playing, const QStringList& goneDevices,
    const QStringList& backDevices)
{
    QStringList why;
    // An empty list adds no clause, which also keeps `gone` and `back` from being called without
    // names.
    if (!goneDevices.isEmpty())
        why << gone(goneDevices);
    if (!backDevices.isEmpty())
        why << back(backDevices);
    return destinationName
        + QStringLiteral(" plays on %1 output%2: ")
              .arg(playing)
              .arg(playing == 1 ? QString() : QStringLiteral("s"))
        + why.join(QStringLiteral(", ")) + QStringLiteral(".");
}

QString sourceAway(const QString& name, bool isApp)
{
    // A program rejoins when it plays, not merely when it starts, which matches
    // `MixPresence::followedProcess` passing over processes without output. A device only has to
    // be connected again.
    return isApp ? name + QStringLiteral(" is not running; it rejoins the mix when it plays again.")
                 : name + QStringLiteral(" is not connected; it rejoins the mix when it is back.");
}

QString sourceBack(const QString& name)
{
    return name + QStringLiteral(" is back in the mix.");
}

QString couldNotTakeAgain(const QString& name, const QString& description)
{
    return QStringLiteral("Could not take ") + name + QStringLiteral(" again: ") + description;
}

QString serverGone()
{
    return QStringLiteral("The audio server does not answer: the mix stopped.");
}

// A fragment in lower case, fit to be the description in `failure`: "Mic: not connected". Every
// kind other than an input device reads as a program.
QString absent(const SourceKind& source)
{
    return std::holds_alternative<InputDeviceSource>(source) ? QStringLiteral("not connected")
                                                             : QStringLiteral("not running");
}

// Also a fragment: it gives a reason to stand after a source's name and a colon, not a line of its
// own.
QString noOutputToFeed()
{
    return QStringLiteral("the destinations it feeds have no output");
}

} // namespace olbrix::MixStatusText
