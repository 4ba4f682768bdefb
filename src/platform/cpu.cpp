/*
 * Counts the processors this process may use and moves the calling thread to batch scheduling.
 */
#include "platform/cpu.h"

#include <sched.h>
#include <unistd.h>

namespace kelvo::platform {

unsigned processor_count() noexcept {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    // Reached when the affinity call fails or reports an empty set; a failed or nonpositive
    // sysconf answer becomes 0.
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 0;
}

void yield_on_wakeup() noexcept {
    // SCHED_BATCH takes only priority 0, which the zeroed param holds.
    const sched_param param{};
    (void)::sched_setscheduler(0, SCHED_BATCH, &param);  // 0: the calling thread
}

}  // namespace kelvo::platform
