#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace olbrix {

// The mix's status line and what it speaks of while it still does: one destination, or the
// engaged mix's counts. Every part of the mix reports through it; the controller owns it.
// Main thread only.
class MixStatusLine final : public QObject {
    Q_OBJECT

public:
    explicit MixStatusLine(QString initial);

    const QString& text() const { return m_text; }
    // Every report goes through here; it forgets what the last line was about.
    void say(const QString& text);
    // A report that names one destination: removing it later does not leave its name behind.
    void sayAbout(const QString& destinationID, const QString& text);
    // The engaged line, counting `destinations`.
    void sayEngaged(qsizetype opened, qsizetype destinations, const QStringList& failures);
    // The engaged line again with a new count of destinations, while it stands.
    void recount(qsizetype destinations);
    bool isAbout(const QString& destinationID) const { return m_destinationID == destinationID; }

signals:
    void changed(const QString& text);

private:
    struct EngagedLine {
        qsizetype opened = 0;
        QStringList failures;
    };

    QString m_text;
    std::optional<QString> m_destinationID;
    std::optional<EngagedLine> m_engagedLine;
};

} // namespace olbrix
