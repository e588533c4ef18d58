#pragma once

#include "core/AudioTransport.h"

#include <cstdint>

namespace olbrix {

// The audio server's transport-type code as a transport kind: 0 (no transport reported) is
// unknown with an empty text, a code no kind names is unknown with the code's four characters.
AudioTransport transportFromCode(std::uint32_t code);

} // namespace olbrix
