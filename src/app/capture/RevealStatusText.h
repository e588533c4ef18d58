#pragma once

#include "app/Presenter.h"

#include <QString>
#include <optional>

namespace olbrix {

// What the capture's status line says after showing the recording at `path` ended: nothing when
// the file manager showed it; where its folder opened instead, or nothing showed it, a sentence
// that says so. Pure.
std::optional<QString> revealStatusText(Presenter::RevealOutcome outcome, const QString& path);

} // namespace olbrix
