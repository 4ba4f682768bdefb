#pragma once

#include <chrono>
#include <expected>
#include <string>

namespace kelvo::streaming {

// The page's side of a per-call message channel. `send` hands one JSON text to the shell and
// returns without waiting for the page; it fails with a display text once the page is gone.
// Messages of one channel reach the page in the order sent. Implementations are thread-safe.
class Channel {
public:
    virtual ~Channel() = default;
    virtual std::expected<void, std::string> send(std::string json) = 0;

    // Waits at most `at_most` while the page is so far behind in taking messages that more would
    // only pile up in memory; false when it still is. A sender that can outpace the page asks
    // before it makes more.
    virtual bool wait_for_room(std::chrono::milliseconds at_most) {
        (void)at_most;
        return true;
    }
};

}  // namespace kelvo::streaming
