/*
 * Output serialises whole lines onto one stream and counts unanswered calls under a separate
 * mutex. CallResponder writes the one answer of a call and then lowers the count, while
 * CallChannel writes event lines without touching the count. call_started must come before a
 * call's responder can answer, and wait_until_all_answered blocks until every started call has
 * answered.
 */
#include "call_output.h"

#include <cstdlib>

#include "json/json_writer.h"

namespace kelvo::harness {

void Output::write_line(std::string line) {
    line.push_back('\n');
    // The newline is appended before taking the lock, so the lock covers only the write and flush;
    // flushing each line lets a reader see it at once.
    const std::lock_guard lock(write_mutex_);
    std::fwrite(line.data(), 1, line.size(), stream_);
    std::fflush(stream_);
}

void Output::call_started() {
    const std::lock_guard lock(count_mutex_);
    ++pending_;
}

void Output::call_answered() {
    const std::lock_guard lock(count_mutex_);
    if (--pending_ == 0) all_answered_.notify_all();
}

void Output::wait_until_all_answered() {
    std::unique_lock lock(count_mutex_);
    all_answered_.wait(lock, [&] { return pending_ == 0; });
}

CallResponder::CallResponder(Output& output, std::string id_json)
    : output_(output), id_json_(std::move(id_json)) {}

void CallResponder::answer(std::string line) {
    // exchange tests and sets the flag in one atomic step, so two threads answering at the same
    // time cannot both get past it.
    if (answered_.exchange(true)) {
        std::fprintf(stderr, "kelvo-invoke: call %s answered twice\n", id_json_.c_str());
        std::abort();
    }
    // The line is written before the count drops, so wait_until_all_answered returns only after
    // the last answer is out.
    output_.write_line(std::move(line));
    output_.call_answered();
}

void CallResponder::resolve(std::string json) {
    answer("{\"id\":" + id_json_ + ",\"ok\":" + json + "}");
}

void CallResponder::reject(std::string error) {
    std::string line = "{\"id\":" + id_json_ + ",\"err\":";
    json::append_json_string(line, error);
    line.push_back('}');
    answer(std::move(line));
}

std::expected<void, std::string> CallChannel::send(std::string json) {
    output_.write_line("{\"id\":" + id_json_ + ",\"event\":" + json + "}");
    return {};
}

}  // namespace kelvo::harness
