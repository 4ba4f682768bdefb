#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace kelvo {

// The page's process failing again soon after each reload means reloading does not help: a
// third failure less than a minute after the first of them is the point to give up rather than
// reload forever. Failures a minute old or older are forgotten.
class CrashWindow {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t LIMIT = 3;
    static constexpr Clock::duration SPAN = std::chrono::minutes(1);

    // Records a failure at `now`, which is never earlier than the one recorded before; true
    // when it is the LIMIT-th failure within SPAN.
    bool record(Clock::time_point now) noexcept;

  private:
    std::array<Clock::time_point, LIMIT> recent_{};  // oldest first
    std::size_t count_ = 0;
};

}  // namespace kelvo
