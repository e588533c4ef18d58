#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

// What the diagram's handles carry and how a card reads a drop: "src:" and a source id from a
// source card, "mix:" and a destination id from a mix card. Pure functions.
namespace olbrix::RoutingCanvasDrop {

inline const QString kSourcePrefix = QStringLiteral("src:");
inline const QString kMixPrefix = QStringLiteral("mix:");

QString sourcePayload(const QString& sourceID);
QString mixPayload(const QString& destinationID);

struct Reading {
    // At least one text carried the prefix, whether or not anything changes.
    bool accepted = false;
    // The ids after the prefix, in the order dropped (may be empty strings).
    QStringList ids;
    friend bool operator==(const Reading&, const Reading&) = default;
};

// Only texts that begin with `prefix` exactly (case counts) are read; others are skipped.
Reading read(const QStringList& texts, const QString& prefix);

// The dropped texts: one per line of the plain-text item.
QStringList texts(const QMimeData* mime);

} // namespace olbrix::RoutingCanvasDrop
