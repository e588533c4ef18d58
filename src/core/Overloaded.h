#pragma once

namespace olbrix {

// One visitor out of several lambdas, for std::visit.
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};

} // namespace olbrix
