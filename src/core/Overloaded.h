#pragma once

namespace olbrix {

// One visitor out of several lambdas, for std::visit.
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
// Spelled out for compilers without aggregate deduction (clang 14: the fuzz targets and clang-tidy).
template <class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace olbrix
