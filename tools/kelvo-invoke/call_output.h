#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "dispatcher.h"
#include "streaming/channel.h"

namespace kelvo::harness {

// Writes whole lines to one stream from any thread, and counts the calls still unanswered.
class Output {
  public:
    explicit Output(std::FILE* stream) : stream_(stream) {}

    void write_line(std::string line);

    void call_started();
    void call_answered();
    void wait_until_all_answered();

  private:
    std::FILE* stream_;
    std::mutex write_mutex_;
    std::mutex count_mutex_;
    std::condition_variable all_answered_;
    std::size_t pending_ = 0;
};

// Answers of one call become `{"id":ID,"ok":VALUE}` or `{"id":ID,"err":"TEXT"}`. A second
// answer is a fault of the dispatcher: it ends the harness loudly.
class CallResponder final : public Responder {
  public:
    CallResponder(Output& output, std::string id_json);
    void resolve(std::string json) override;
    void reject(std::string error) override;

  private:
    void answer(std::string line);

    Output& output_;
    std::string id_json_;
    std::atomic<bool> answered_{false};
};

// Messages of one call become `{"id":ID,"event":MESSAGE}`, in the order sent.
class CallChannel final : public streaming::Channel {
  public:
    CallChannel(Output& output, std::string id_json)
        : output_(output), id_json_(std::move(id_json)) {}
    std::expected<void, std::string> send(std::string json) override;

  private:
    Output& output_;
    std::string id_json_;
};

}  // namespace kelvo::harness
