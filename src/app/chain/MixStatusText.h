#pragma once

#include "core/OutputRoute.h"
#include "core/SourceKind.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace olbrix::MixStatusText {

QString initial();
QString idle();
QString noOutput();
// `failures` are "name: description" lines.
QString noDestinationStarted(const QStringList& failures);
QString nothingOpened(const QStringList& failures);
QString engaged(qsizetype sources, qsizetype destinations, const QStringList& failures);
// "name: description" for one failure.
QString failure(const QString& name, const QString& description);

QString added(const QString& name);
QString couldNotAdd(const QString& name, const QString& description);
// OLBRIX's own output asked for as a source.
QString ownOutputRefused();
QString removed();
QString mixEmpty();

// `driftOff`: how many of an aggregate's outputs other than its clock play without drift
// compensation.
QString outputSummary(const OutputRoute& route, qsizetype driftOff = 0);
QString switched(const QString& destinationName, const QString& summary);
QString couldNotSwitch(const QString& destinationName, const QString& description);
// A send removed while the status line spoke of it.
QString sendRemoved(const QString& destinationName);
QString clockMaster(const std::optional<QString>& uid);
QString drift(bool on, const QString& uid);
QString delayPad(double milliseconds);
// Engaged, the destination's output has played no cycle for `seconds`.
QString playsNothing(const QString& destinationName, int seconds);
QString playsAgain(const QString& destinationName);

// What the mix says as the audio server's world changes under it. `devices` are device names.
// Engaged, every source waiting for an output to feed.
QString engagedWithoutOutput(const QStringList& failures);
// The user took the destination's last output away while engaged.
QString noOutputLeft(const QString& destinationName);
QString outputsLost(const QString& destinationName, const QStringList& devices);
QString outputsBack(const QString& destinationName, const QStringList& devices);
// Sources let go of because every destination they feed has lost its outputs.
QString playingAtOwnOutputs(const QStringList& sources);
// Some of a destination's outputs went or came back while others play on.
QString outputsChanged(
    const QString& destinationName, qsizetype playing, const QStringList& gone, const QStringList& back);
// A program that quit, an input device unplugged; and each again.
QString sourceAway(const QString& name, bool isApp);
QString sourceBack(const QString& name);
QString couldNotTakeAgain(const QString& name, const QString& description);
QString serverGone();
// Why a source could not be opened: its program is not running, its input device not connected.
QString absent(const SourceKind& source);
QString noOutputToFeed();

} // namespace olbrix::MixStatusText
