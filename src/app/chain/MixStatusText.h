#pragma once

#include "core/OutputRoute.h"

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

} // namespace olbrix::MixStatusText
