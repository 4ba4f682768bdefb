#include "app/crash_window.h"

#include <algorithm>

namespace kelvo {

bool CrashWindow::record(Clock::time_point now) noexcept {
    const auto kept = recent_.begin() + static_cast<std::ptrdiff_t>(count_);
    const auto still_recent = std::find_if(
        recent_.begin(), kept, [now](Clock::time_point end) { return now - end < SPAN; });
    std::shift_left(recent_.begin(), kept, still_recent - recent_.begin());
    count_ = static_cast<std::size_t>(kept - still_recent);
    // Only a caller that carried on after being told to give up gets here with a full window.
    if (count_ == LIMIT) {
        std::shift_left(recent_.begin(), recent_.end(), 1);
        --count_;
    }
    recent_[count_++] = now;
    return count_ == LIMIT;
}

}  // namespace kelvo
