#pragma once

#include "app/chain/MixDestination.h"
#include "core/AudioDeviceInfo.h"
#include "core/InsertSlot.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

// The texts and colours of a destination strip, from the destination and the lists the
// application publishes. Latencies are in milliseconds, judged unrounded against the 15 ms mark.
namespace olbrix::TivaneStripsDestinationLabels {

// "MAIN" or "SEND".
QString bandText(bool isMain);
// Main warn, a send accentSoft: the card, the band text and the name plate.
QColor tint(bool isMain);
// The band's "Σ%.1f", only above 0.
std::optional<QString> bandLatency(double milliseconds);
// Above 15 bad, else dim.
QColor bandLatencyColour(double milliseconds);
// The PDC block's value and its colour: above 15 bad, above 0 warn, else dim.
QString pdcValue(double milliseconds);
QColor pdcColour(double milliseconds);
// "1/2 active": the inserts not bypassed over all inserts.
QString activeCount(const std::vector<InsertSlot>& inserts);
// The IN row: "nothing feeding", "1 source", "3 sources".
QString feedersLabel(qsizetype feeders);
// The OUT row from the visible output devices (by name) that the destination plays to: the
// first one's name, with " +" and how many more; "N offline" when every chosen device is gone;
// "no output" when none is chosen.
QString outputLabel(const QStringList& outputUIDs, const QList<AudioDeviceInfo>& outputDevices);
// Under the name, by the number of chosen outputs present or not: "goes nowhere yet",
// "direct · no aggregate", "3 out · aggregate".
QString subLabel(const QStringList& outputUIDs);

} // namespace olbrix::TivaneStripsDestinationLabels
