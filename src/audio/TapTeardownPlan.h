#pragma once

#include <vector>

namespace olbrix {

enum class TapTeardownStep { stopDevice, destroyIOProc, destroyAggregate, destroyTap };

// The order in which a process tap session takes down what it built: the device stops before its
// I/O procedure goes, the aggregate before the tap it reads.
namespace TapTeardownPlan {
std::vector<TapTeardownStep> steps(bool deviceRunning, bool hasIOProc, bool hasAggregate, bool hasTap);
} // namespace TapTeardownPlan

} // namespace olbrix
