#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "streaming/channel.h"

namespace kelvo::streaming::test_support {

// Keeps every message sent; fails every send from the `fail_from`-th on (counting from 0), and
// every send of a message that `fails_on` picks.
class MessageLog final : public streaming::Channel {
  public:
    explicit MessageLog(std::size_t fail_from = static_cast<std::size_t>(-1))
        : fail_from_(fail_from) {}

    std::expected<void, std::string> send(std::string json) override {
        std::function<void(const std::string&)> hook;
        {
            const std::lock_guard lock(mutex_);
            if (attempts_++ >= fail_from_ || (fails_on && fails_on(json))) {
                return std::unexpected(std::string("channel closed"));
            }
            messages_.push_back(json);
            hook = on_send;
        }
        if (hook) hook(json);
        return {};
    }

    bool wait_for_room(std::chrono::milliseconds at_most) override {
        return !has_room || has_room(at_most);
    }

    std::vector<std::string> messages() const {
        const std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<nlohmann::json> parsed() const {
        std::vector<nlohmann::json> out;
        for (const std::string& m : messages()) out.push_back(nlohmann::json::parse(m));
        return out;
    }

    // Set before the first send.
    std::function<bool(const std::string&)> fails_on;
    // Called after each successful send, outside the lock.
    std::function<void(const std::string&)> on_send;
    // Answers `wait_for_room` when set: a page that is behind, or not.
    std::function<bool(std::chrono::milliseconds)> has_room;

  private:
    mutable std::mutex mutex_;
    std::size_t fail_from_;
    std::size_t attempts_ = 0;
    std::vector<std::string> messages_;
};

}  // namespace kelvo::streaming::test_support
