/*
 * Writes a run's messages as compact JSON text. progress_json builds a "progress" message from the
 * started and finished folder paths and a slice of the match records, sizing its string up front
 * from an estimate. stream_event_json writes either form of a StreamEvent, and send_stream_event
 * passes that text to a channel.
 */
#include "streaming/stream_event.h"

#include "json/json_writer.h"

namespace kelvo::streaming {
namespace {

constexpr std::size_t INITIAL_MESSAGE_CAPACITY = 128;

// Room for a whole progress message as long as none of its folder paths needs escaping, so
// that a message of a few hundred results is written without growing and copying its text.
std::size_t progress_capacity(std::span<const std::string> started,
                              std::span<const std::string> finished, std::size_t entries_bytes) {
    std::size_t bytes = INITIAL_MESSAGE_CAPACITY + entries_bytes;
    // Each path is counted as its own bytes plus three, for its two quotes and a separator.
    // Escaped characters or long numbers can still make the string grow.
    for (const std::string& path : started) bytes += path.size() + 3;
    for (const std::string& path : finished) bytes += path.size() + 3;
    return bytes;
}

void write_completed_json(std::string& out, const CompletedEvent& event) {
    // The first key is part of the opening literal, so the fields always come out in this fixed
    // order.
    out.append(R"({"event":"completed","data":{"scannedFolders":)");
    json::append_json_uint(out, event.scanned_folders);
    json::append_json_key(out, "totalResults", false);
    json::append_json_uint(out, event.total_results);
    json::append_json_key(out, "truncated", false);
    json::append_json_bool(out, event.truncated);
    out.append("}}");
}

}  // namespace

std::size_t ProgressEvent::text_bytes() const noexcept {
    // Raw text only, with no quotes or separators: two paths of 10 bytes and entries of 200 bytes
    // give 220.
    std::size_t bytes = entries.array_bytes(0, entries.size());
    for (const std::string& path : started_folders) bytes += path.size();
    for (const std::string& path : finished_folders) bytes += path.size();
    return bytes;
}

std::string progress_json(std::span<const std::string> started,
                          std::span<const std::string> finished,
                          const search::MatchRecords& matches, std::size_t first, std::size_t count,
                          std::uint64_t scanned_folders, std::uint64_t total_results) {
    std::string out;
    // Only the `count` matches from `first` on are sized, so a message split into parts reserves
    // just its own part.
    out.reserve(progress_capacity(started, finished, matches.array_bytes(first, count)));
    out.append(R"({"event":"progress","data":{"startedFolders":)");
    json::append_json_string_array(out, started);
    out.append(R"(,"finishedFolders":)");
    json::append_json_string_array(out, finished);
    out.append(R"(,"entries":)");
    matches.write_array(out, first, count);
    json::append_json_key(out, "scannedFolders", false);
    json::append_json_uint(out, scanned_folders);
    json::append_json_key(out, "totalResults", false);
    json::append_json_uint(out, total_results);
    out.append("}}");
    return out;
}

std::string stream_event_json(const StreamEvent& event) {
    // A progress event is written as one whole message, from match 0 through all of its entries.
    if (const auto* p = std::get_if<ProgressEvent>(&event)) {
        return progress_json(p->started_folders, p->finished_folders, p->entries, 0,
                             p->entries.size(), p->scanned_folders, p->total_results);
    }
    std::string out;
    out.reserve(INITIAL_MESSAGE_CAPACITY);
    // A completed message holds two numbers and a flag.
    write_completed_json(out, std::get<CompletedEvent>(event));
    return out;
}

std::expected<void, std::string> send_stream_event(Channel& channel, StreamEvent event) {
    // Fails with whatever error text the channel's send returns.
    return channel.send(stream_event_json(event));
}

}  // namespace kelvo::streaming
