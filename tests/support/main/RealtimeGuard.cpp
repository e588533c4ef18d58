// The real-time guard of the test programs.
//
// Plain builds interpose the allocator: this file defines malloc and its family, so every
// allocation of the program (ours, the C++ library's, Qt's, FFmpeg's) comes here first and goes
// on to glibc's own (__libc_malloc…). Sanitizer builds keep the sanitizer's allocator and use its
// allocation hooks instead. Mutex locks are interposed in both: pthread_mutex_lock and friends
// here, forwarded to the next definition (the sanitizer's interceptor, else the C library's).
// Either way the check is one thread-local read: is this thread inside a realtime::Section?

#include "support/main/RealtimeGuard.h"

#include "platform/realtime/Section.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OLBRIX_GUARD_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OLBRIX_GUARD_SANITIZER_HOOKS 1
#endif
#endif

#if OLBRIX_GUARD_SANITIZER_HOOKS
#include <sanitizer/common_interface_defs.h>
// From the sanitizers' allocator interface (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, std::size_t), void (*free_hook)(const volatile void*));
#else
#include <execinfo.h>
#endif

namespace {

void say(const char* text)
{
    const std::size_t length = std::strlen(text);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(STDERR_FILENO, text + done, length - done);
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

[[noreturn]] void violation(const char* what, const realtime::Section* section)
{
    // The report itself may allocate (stack symbolisation): out of the section first.
    const realtime::Outside outside;
    say("real-time guard: ");
    say(what);
    say(" inside \"");
    say(section->name());
    say("\"");
    for (const realtime::Section* outer = section->outer(); outer; outer = outer->outer()) {
        say(" within \"");
        say(outer->name());
        say("\"");
    }
    say("\n");
#if OLBRIX_GUARD_SANITIZER_HOOKS
    __sanitizer_print_stack_trace();
#else
    void* frames[48];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 48), STDERR_FILENO);
#endif
    std::abort();
}

inline void check(const char* what)
{
    if (const realtime::Section* section = realtime::Section::current()) [[unlikely]]
        violation(what, section);
}

// The next definition of a symbol after this program's own: a sanitizer's interceptor or the
// C library. Resolved on first use (dlsym neither allocates nor locks a pthread mutex on success).
template <typename Function> Function next(std::atomic<Function>& slot, const char* name)
{
    Function found = slot.load(std::memory_order_acquire);
    if (!found) {
        found = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
        if (!found) {
            say("real-time guard: no definition of ");
            say(name);
            say(" to forward to\n");
            std::abort();
        }
        slot.store(found, std::memory_order_release);
    }
    return found;
}

using MutexCall = int (*)(pthread_mutex_t*);
using RwLockCall = int (*)(pthread_rwlock_t*);
std::atomic<MutexCall> nextMutexLock { nullptr };
std::atomic<MutexCall> nextMutexTryLock { nullptr };
std::atomic<RwLockCall> nextRdLock { nullptr };
std::atomic<RwLockCall> nextWrLock { nullptr };

#if OLBRIX_GUARD_SANITIZER_HOOKS
void onMalloc(const volatile void*, std::size_t)
{
    check("allocation");
}

void onFree(const volatile void* pointer)
{
    if (pointer)
        check("free");
}
#endif

} // namespace

extern "C" {

int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    check("mutex lock");
    return next(nextMutexLock, "pthread_mutex_lock")(mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    check("mutex lock");
    return next(nextMutexTryLock, "pthread_mutex_trylock")(mutex);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
{
    check("mutex lock");
    return next(nextRdLock, "pthread_rwlock_rdlock")(lock);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
{
    check("mutex lock");
    return next(nextWrLock, "pthread_rwlock_wrlock")(lock);
}

#if !OLBRIX_GUARD_SANITIZER_HOOKS
// glibc's allocator under its exported internal names; replacing malloc this way is what its
// manual describes ("Replacing malloc").
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* pointer);

void* malloc(std::size_t size)
{
    check("allocation");
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    check("allocation");
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size)
{
    check("allocation");
    return __libc_realloc(pointer, size);
}

void free(void* pointer)
{
    if (pointer)
        check("free");
    __libc_free(pointer);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    check("allocation");
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    check("allocation");
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    check("allocation");
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* pointer = __libc_memalign(alignment, size);
    if (!pointer && size != 0)
        return ENOMEM;
    *out = pointer;
    return 0;
}

void* valloc(std::size_t size)
{
    check("allocation");
    return __libc_valloc(size);
}

void* pvalloc(std::size_t size)
{
    check("allocation");
    return __libc_pvalloc(size);
}
#endif

} // extern "C"

namespace olbrix::test {

void installRealtimeGuard()
{
#if OLBRIX_GUARD_SANITIZER_HOOKS
    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
#endif
}

} // namespace olbrix::test
