#pragma once

#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixRunModel.h"

namespace olbrix::test {

// An engaged mix whose status line stays put while its outputs come and go: what a view of the
// engage state reads, with nothing else changing under it. Main thread.
class FakeRun final : public MixRunModel {
public:
    bool isEngaged() const override { return m_engaged; }
    const QString& statusLine() const override { return m_statusLine; }
    void engage() override { setEngaged(true); }
    void disengage() override { setEngaged(false); }

private:
    void setEngaged(bool engaged)
    {
        m_engaged = engaged;
        emit isEngagedChanged(engaged);
    }

    bool m_engaged = false;
    QString m_statusLine = QStringLiteral("Engaged: 1 destination.");
};

class FakeOutputs final : public MixOutputsModel {
public:
    // Every fed destination's outputs went (or came back): only presence says so.
    void setPlaysNowhere(bool nowhere)
    {
        m_nowhere = nowhere;
        emit presenceChanged();
    }

    const std::vector<Destination>& destinations() const override { return m_destinations; }
    std::optional<Destination> destination(const QString&) const override { return std::nullopt; }
    std::vector<Destination> sends() const override { return {}; }
    QString outputSummary(const QString&) const override { return {}; }
    QStringList presentOutputs(const QString&) const override { return {}; }
    bool isDriftEnabled(const QString&, const QString&) const override { return false; }
    bool goesNowhere(const QString&) const override { return m_nowhere; }
    bool playsNowhere() const override { return m_nowhere; }
    void addSend() override { }
    void removeSend(const QString&) override { }
    void renameSend(const QString&, const QString&) override { }
    void setOutputs(const QStringList&, const QString&) override { }
    void setPreferredClock(const std::optional<QString>&, const QString&) override { }
    void setDriftEnabled(bool, const QString&, const QString&) override { }
    void setOutputDelayMs(double, const QString&, const QString&) override { }

private:
    std::vector<Destination> m_destinations;
    bool m_nowhere = false;
};

} // namespace olbrix::test
