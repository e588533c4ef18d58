#pragma once

#include <atomic>

namespace realtime {

// Marks the calling thread as inside a real-time callback (a render, an I/O block, a tap block,
// a ring or splitter call) while it lives. The application only records the mark; test builds
// link a guard that aborts with the callback's name when the marked thread allocates, frees or
// locks a mutex (see tests/support/main/RealtimeGuard.cpp). Sections nest: the innermost names
// the call, its outer ones the road to it.
//
// Any thread; a section belongs to the thread that made it and ends on it (stack objects only).
class Section {
public:
    explicit Section(const char* name) noexcept
        : m_name(name)
        , m_outer(m_current)
    {
        m_current = this;
        // The compiler takes malloc and free for calls that touch no memory of ours, and would
        // otherwise move them across these stores.
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    ~Section()
    {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        m_current = m_outer;
    }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    // The calling thread's innermost section, or none.
    static const Section* current() noexcept { return m_current; }
    const char* name() const noexcept { return m_name; }
    const Section* outer() const noexcept { return m_outer; }

private:
    friend class Outside;
    // Constant-initialised, so reading it never runs code (the guard reads it inside malloc).
    static inline constinit thread_local const Section* m_current = nullptr;

    const char* m_name;
    const Section* m_outer;
};

// Lifts the calling thread's sections while it lives: for work on a real-time thread that is not
// part of its cycle (the guard's own report on the way out).
class Outside {
public:
    Outside() noexcept
        : m_saved(Section::m_current)
    {
        Section::m_current = nullptr;
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    ~Outside()
    {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        Section::m_current = m_saved;
    }
    Outside(const Outside&) = delete;
    Outside& operator=(const Outside&) = delete;

private:
    const Section* m_saved;
};

} // namespace realtime
