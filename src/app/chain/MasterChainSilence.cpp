/*
 * Watches the running destinations for outputs that play nothing, and reports when one falls
 * silent and when it plays again. Each pass gives the engine's heardOutputCycles to
 * m_silentOutputs, which keeps the state between passes and answers with the change, so a lasting
 * silence is reported once. A destination without a running engine is forgotten.
 */
#include "app/chain/MasterChainController.h"
#include "app/chain/MixStatusText.h"

namespace olbrix {

void MasterChainController::refreshSilentOutputs()
{
    for (const Destination& destination : m_destinations) {
        const MasterChainEngine* engine = m_routing->destinationEngine(destination.id);
        if (!engine || !engine->isRunning()) {
            if (m_silentOutputs.forget(destination.id))
                emit destinationChanged(destination.id);
            continue;
        }
        const QString text = MixStatusText::playsNothing(destination.name, SilentOutputs::kQuietSeconds);
        switch (m_silentOutputs.update(destination.id, engine->heardOutputCycles())) {
        case SilentOutputs::Change::none:
            break;
        case SilentOutputs::Change::fellSilent:
            m_logger.error(QStringLiteral("output: %1 Silent outputs since engage: %2.")
                               .arg(text)
                               .arg(m_silentOutputs.count())
                               .toStdString());
            reportAbout(destination.id, text);
            emit destinationChanged(destination.id);
            break;
        case SilentOutputs::Change::playsAgain:
            m_logger.info(("output: " + MixStatusText::playsAgain(destination.name)).toStdString());
            // The notice is replaced only while it is still the one shown, so a later message
            // stays. This needs the text built exactly as when the silence was reported.
            if (m_statusLine == text)
                reportAbout(destination.id, MixStatusText::playsAgain(destination.name));
            emit destinationChanged(destination.id);
            break;
        }
    }
}

} // namespace olbrix
