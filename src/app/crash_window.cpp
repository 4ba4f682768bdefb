#include "app/crash_window.h"

#include <algorithm>

namespace kelvo {

bool CrashWindow::record(Clock::time_point now) noexcept {
    const auto kept = recent_.begin() + static_cast<std::ptrdiff_t>(count_);
    const auto still_recent = std::find_if(
        recent_.begin(), kept, [now](Clock::time_point end) { return now - end < SPAN; });
    std::move(still_recent, kept, recent_.begin());
    count_ = static_cast<std::size_t>(kept - still_recent);
    // Only a caller that carried on after being told to give up gets here with a full window.
    if (count_ == LIMIT) {
        std::move(recent_.begin() + 1, recent_.end(), recent_.begin());
        --count_;
    }
    recent_[count_++] = now;
    return count_ == LIMIT;
}

}  // namespace kelvo
