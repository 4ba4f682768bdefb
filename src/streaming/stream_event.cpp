#include "streaming/stream_event.h"

#include "json/json_writer.h"

namespace kelvo::streaming {
namespace {

constexpr std::size_t INITIAL_MESSAGE_CAPACITY = 128;
// The keys, quotes and punctuation around one result's texts, with room for its size.
constexpr std::size_t RESULT_FRAME_BYTES = 96;

// Room for a whole progress message as long as none of its texts needs escaping, so that a
// message of a few hundred results is written without growing and copying its text.
std::size_t progress_capacity(std::span<const std::string> started,
                              std::span<const std::string> finished,
                              std::span<const search::SearchResult> entries) {
    std::size_t bytes = INITIAL_MESSAGE_CAPACITY;
    for (const std::string& path : started) bytes += path.size() + 3;
    for (const std::string& path : finished) bytes += path.size() + 3;
    for (const search::SearchResult& r : entries) {
        bytes += RESULT_FRAME_BYTES + r.name.size() + r.path.size() + r.modified.size();
    }
    return bytes;
}

void write_completed_json(std::string& out, const CompletedEvent& event) {
    out.append(R"({"event":"completed","data":{"scannedFolders":)");
    json::append_json_uint(out, event.scanned_folders);
    json::append_json_key(out, "totalResults", false);
    json::append_json_uint(out, event.total_results);
    json::append_json_key(out, "truncated", false);
    json::append_json_bool(out, event.truncated);
    out.append("}}");
}

}  // namespace

std::string progress_json(std::span<const std::string> started,
                          std::span<const std::string> finished,
                          std::span<const search::SearchResult> entries,
                          std::uint64_t scanned_folders, std::uint64_t total_results) {
    std::string out;
    out.reserve(progress_capacity(started, finished, entries));
    out.append(R"({"event":"progress","data":{"startedFolders":)");
    json::append_json_string_array(out, started);
    out.append(R"(,"finishedFolders":)");
    json::append_json_string_array(out, finished);
    out.append(R"(,"entries":)");
    search::write_search_results(entries, out);
    json::append_json_key(out, "scannedFolders", false);
    json::append_json_uint(out, scanned_folders);
    json::append_json_key(out, "totalResults", false);
    json::append_json_uint(out, total_results);
    out.append("}}");
    return out;
}

std::string stream_event_json(const StreamEvent& event) {
    if (const auto* p = std::get_if<ProgressEvent>(&event)) {
        return progress_json(p->started_folders, p->finished_folders, p->entries,
                             p->scanned_folders, p->total_results);
    }
    std::string out;
    out.reserve(INITIAL_MESSAGE_CAPACITY);
    write_completed_json(out, std::get<CompletedEvent>(event));
    return out;
}

std::expected<void, std::string> send_stream_event(Channel& channel, StreamEvent event) {
    return channel.send(stream_event_json(event));
}

}  // namespace kelvo::streaming
