#include "app/Presenter.h"

namespace olbrix {

namespace {

class SilentPresenter final : public Presenter {
public:
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    void revealFile(const QString&) override { }
    void openCapturePermissionSettings() override { }
};

Presenter* g_installed = nullptr;

} // namespace

Presenter& presenter()
{
    static SilentPresenter silent;
    return g_installed ? *g_installed : silent;
}

Presenter* installPresenter(Presenter* p)
{
    Presenter* previous = g_installed;
    g_installed = p;
    return previous;
}

} // namespace olbrix
