#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "dispatcher.h"
#include "streaming/channel.h"

namespace kelvo::test {

// One call's answer: the JSON text on success, or the error text.
struct Answer {
    bool ok = false;
    std::string text;
};

inline std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    return out << (answer.ok ? "ok " : "err ") << answer.text;
}

// Records the one answer of a call; a second answer fails the test.
class RecordingResponder final : public Responder {
  public:
    void resolve(std::string json) override { store({true, std::move(json)}); }
    void reject(std::string error) override { store({false, std::move(error)}); }

    std::optional<Answer> answer() const {
        const std::lock_guard lock(mutex_);
        return answer_;
    }

    // Waits for a task's answer; a task that never answers fails the test instead of hanging.
    Answer wait() {
        std::unique_lock lock(mutex_);
        if (!answered_.wait_for(lock, std::chrono::seconds(60),
                                [&] { return answer_.has_value(); })) {
            ADD_FAILURE() << "the call was never answered";
            return {};
        }
        return *answer_;
    }

  private:
    void store(Answer answer) {
        if (on_answer) on_answer();
        const std::lock_guard lock(mutex_);
        if (answer_) ADD_FAILURE() << "answered twice: " << answer;
        answer_ = std::move(answer);
        answered_.notify_all();
    }

  public:
    // Runs on the answering thread just before the answer is stored.
    std::function<void()> on_answer;

  private:
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::optional<Answer> answer_;
};

// Records every message sent on a channel; `on_send` runs on the sending thread.
class RecordingChannel final : public streaming::Channel {
  public:
    std::expected<void, std::string> send(std::string json) override {
        std::size_t count = 0;
        {
            const std::lock_guard lock(mutex_);
            messages_.push_back(nlohmann::json::parse(json));
            count = messages_.size();
        }
        if (on_send) on_send(count);
        return {};
    }

    std::vector<nlohmann::json> messages() const {
        const std::lock_guard lock(mutex_);
        return messages_;
    }

    std::function<void(std::size_t count)> on_send;

  private:
    mutable std::mutex mutex_;
    std::vector<nlohmann::json> messages_;
};

// The value that stands for `channel` in a call's arguments.
inline constexpr const char* CHANNEL_REFERENCE = "__CHANNEL__:test";

inline ChannelResolver resolver_for(std::shared_ptr<streaming::Channel> channel) {
    return [channel](const nlohmann::json& value)
               -> std::expected<std::shared_ptr<streaming::Channel>, std::string> {
        if (value == CHANNEL_REFERENCE) return channel;
        return std::unexpected("invalid type: " + value.dump() + ", expected a channel");
    };
}

struct CallOutcome {
    bool handled = false;
    std::shared_ptr<RecordingResponder> responder;
};

inline CallOutcome start_call(std::string command, std::variant<nlohmann::json, BytesPayload> args,
                              std::shared_ptr<streaming::Channel> channel = nullptr,
                              std::function<void()> on_answer = nullptr) {
    auto responder = std::make_shared<RecordingResponder>();
    responder->on_answer = std::move(on_answer);
    InvokeCall call{std::move(command), std::move(args), responder,
                    resolver_for(channel ? channel : std::make_shared<RecordingChannel>())};
    const bool handled = invoke_handler(std::move(call));
    return {handled, responder};
}

// Runs a command through the dispatcher and waits for its answer.
inline Answer call(std::string command, std::variant<nlohmann::json, BytesPayload> args,
                   std::shared_ptr<streaming::Channel> channel = nullptr) {
    auto outcome = start_call(std::move(command), std::move(args), std::move(channel));
    EXPECT_TRUE(outcome.handled);
    return outcome.responder->wait();
}

inline Answer ok(std::string json) {
    return {true, std::move(json)};
}
inline Answer err(std::string text) {
    return {false, std::move(text)};
}

inline bool operator==(const Answer& a, const Answer& b) {
    return a.ok == b.ok && a.text == b.text;
}

}  // namespace kelvo::test
