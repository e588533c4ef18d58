/*
 * Holds one process-wide pointer to the presenter in use and falls back to a silent one while it
 * is null.
 */
#include "app/Presenter.h"

namespace olbrix {

namespace {

class SilentPresenter final : public Presenter {
public:
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    std::optional<QString> choosePhoto() override { return std::nullopt; }
    void revealFile(const QString&, std::function<void(RevealOutcome)> done) override
    {
        // Calling an empty std::function throws, hence the test; the outcome is reported before
        // this method returns.
        if (done)
            done(RevealOutcome::failed); // nothing here shows files
    }
    void openCapturePermissionSettings() override { }
    // Nothing is shown, so a caller's registry must not believe a window is open.
    void showPluginEditor(const QUuid&, std::shared_ptr<au::AudioUnit>,
        std::shared_ptr<const au::ViewFactory>, const QString&, std::function<void()> onClosed) override
    {
        if (onClosed)
            onClosed();
    }
    void raisePluginEditor(const QUuid&) override { }
    void closePluginEditor(const QUuid&) override { }
};

Presenter* g_installed = nullptr;

} // namespace

Presenter& presenter()
{
    static SilentPresenter silent;
    // The pointer is read on each call, so a reference kept from before an install still names the
    // earlier presenter.
    return g_installed ? *g_installed : silent;
}

Presenter* installPresenter(Presenter* p)
{
    // The result may be null; passing it back in later restores whichever state was there before,
    // the silent one included.
    Presenter* previous = g_installed;
    g_installed = p;
    return previous;
}

} // namespace olbrix
