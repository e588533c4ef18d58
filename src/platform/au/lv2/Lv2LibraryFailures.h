#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace au::lv2 {

// Plug-in binaries that could not be opened in this run, with why ("its binary could not be
// opened (…: undefined symbol: fftwf_execute)"). A library that does not open stays broken until
// it is installed afresh, so after its first failure its plug-ins are listed as unavailable with
// that reason and never tried again in the run: opening it again would only fail again. Only
// the loader's refusal is kept; a plug-in that opened but would not start is not. Any thread.
class LibraryFailures {
public:
    static LibraryFailures& shared();

    void remember(const std::string& libraryPath, const std::string& reason);
    std::optional<std::string> reason(const std::string& libraryPath) const;
    // Grows with every library remembered: a list made at another count may name a reason too few.
    std::uint64_t generation() const { return m_generation.load(); }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_reasons;
    std::atomic<std::uint64_t> m_generation { 0 };
};

} // namespace au::lv2
