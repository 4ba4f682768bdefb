#pragma once

#include <chrono>

namespace kelvo::streaming {

inline void cpu_relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Watches for `over()` for at most `period`, pausing the processor between looks and never
// yielding it: true once `over()` holds, false when it did not within `period`. For waits that
// usually end within microseconds, where going to sleep and being woken would cost more.
template <typename Over>
bool watch(std::chrono::microseconds period, Over over) {
    const auto deadline = std::chrono::steady_clock::now() + period;
    for (unsigned i = 1;; ++i) {
        if (over()) return true;
        cpu_relax();
        if (i % 64 == 0 && std::chrono::steady_clock::now() >= deadline) return false;
    }
}

}  // namespace kelvo::streaming
