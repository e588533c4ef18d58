#pragma once

#include "ui/strips/TivaneStripsID.h"

#include <QScrollArea>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace olbrix {

class TivaneStripsDestinationPage;
class TivaneStripsSourcePage;
class ViewModel;
struct TivaneStripsMix;

// The 296-wide column beside the strips: the focused source's page, the focused destination's
// page, or a notice when the focused strip is gone. A page is built when the focus names another
// strip and otherwise updated in place; a page that goes is deleted later, since its own button
// may be what removed its strip. Keeps no state of its own: the focus and the preset-name text are
// the screen's. Main thread.
class TivaneStripsInspector final : public QScrollArea {
    Q_OBJECT

public:
    struct Screen {
        QString& presetName;
        std::function<void(const TivaneStripsID&)> setFocus;
        std::function<void(const QString& destinationID)> requestPlugin;
    };

    // `model` and the screen's state must outlive the inspector.
    TivaneStripsInspector(
        ViewModel& model, const TivaneStripsMix& mix, Screen screen, QWidget* parent = nullptr);

    void sync(const TivaneStripsID& focus);
    // The capture's time, status or last take changed.
    void syncCapture();

    TivaneStripsSourcePage* sourcePage() const { return m_sourcePage; }
    TivaneStripsDestinationPage* destinationPage() const { return m_destinationPage; }
    // The notice's message while the focused strip is gone; else empty.
    QString goneMessage() const;
    QString goneHint() const;

private:
    void clearPage();

    ViewModel& m_model;
    const TivaneStripsMix& m_mix;
    Screen m_screen;
    QVBoxLayout* m_column = nullptr;
    QString m_pageKey;
    QWidget* m_page = nullptr;
    TivaneStripsSourcePage* m_sourcePage = nullptr;
    TivaneStripsDestinationPage* m_destinationPage = nullptr;
    QLabel* m_gone = nullptr;
    QLabel* m_goneHint = nullptr;
};

} // namespace olbrix
