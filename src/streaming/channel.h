#pragma once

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
};

}  // namespace kelvo::streaming
