/*
 * Turns a found entry's path and metadata into a match record and writes matches as compact JSON.
 * make_search_result builds the record with its texts made valid UTF-8. write_search_result writes
 * one record, as a single unescaped run when every text is plain. write_match writes the same JSON
 * straight from the path and metadata when the path is plain, and otherwise falls back to building
 * the record. path_file_name supplies the name in both cases.
 */
#include "search/result.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "json/json_writer.h"
#include "platform/text.h"

namespace kelvo::search {

std::string_view path_file_name(std::string_view path) noexcept {
    // Trailing separators and a final "." component do not count as components.
    for (;;) {
        while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
        // For example, "a/b/." loses its dot and then its slash, giving "a/b" and the name "b"; a
        // plain "." becomes empty and has no name; "/." falls back to "/".
        if (path == "." || path.ends_with("/.")) {
            path.remove_suffix(1);
            if (path.empty()) return {};
            continue;
        }
        break;
    }
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // An empty last component arises from "/", whose name is empty.
    if (last.empty() || last == "..") return {};
    return last;
}

SearchResult make_search_result(std::string_view path, const platform::Metadata& metadata) {
    SearchResult r;
    const std::string_view name = path_file_name(path);
    // A '/' never falls inside a UTF-8 sequence, so the name of a valid path is valid too.
    if (platform::is_valid_utf8(path)) {
        r.name.assign(name);
        r.path.assign(path);
    } else {
        // The name is sliced from the raw bytes, so it is kept only if it is valid on its own; the
        // path is copied with replacements.
        if (platform::is_valid_utf8(name)) r.name.assign(name);
        platform::append_lossy_utf8(r.path, path);
    }
    r.is_dir = metadata.is_directory();
    r.size = metadata.size;
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf,
                                   platform::unix_seconds_from_ticks(metadata.last_write_time));
    r.modified.assign(buf, end.ptr);
    return r;
}

void append_within_limit(std::vector<SearchResult>& to, std::vector<SearchResult>& from,
                         std::size_t limit) {
    // room is zero once `to` holds the limit or more, so the subtraction never wraps: a limit of 5
    // with 7 held gives 0.
    const std::size_t room = limit - std::min(limit, to.size());
    // The moved-from elements stay in `from`, which keeps its size.
    const auto take = static_cast<std::ptrdiff_t>(std::min(room, from.size()));
    to.insert(to.end(), std::make_move_iterator(from.begin()),
              std::make_move_iterator(from.begin() + take));
}

void write_size_entry(std::string& out, std::uint64_t size, bool first) {
    json::append_json_key(out, "size", first);
    json::append_json_uint(out, size);
}

namespace {

// A record whose texts need no escaping, in one run of pieces with one check for room.
void write_plain_record(std::string& out, std::string_view name, std::string_view path, bool is_dir,
                        std::uint64_t size, std::string_view modified) {
    char size_text[24];
    const auto size_end = std::to_chars(size_text, size_text + sizeof size_text, size).ptr;
    json::append_json_pieces(out, "{\"name\":\"", name, "\",\"path\":\"", path,
                             "\",\"is_dir\":", std::string_view(is_dir ? "true" : "false"),
                             ",\"size\":", std::string_view(size_text, size_end),
                             ",\"modified\":\"", modified, "\"}");
}

}  // namespace

void write_search_result(const SearchResult& r, std::string& out) {
    // Most records need no escaping.
    if (json::is_plain_json_text(r.name) && json::is_plain_json_text(r.path) &&
        json::is_plain_json_text(r.modified)) {
        write_plain_record(out, r.name, r.path, r.is_dir, r.size, r.modified);
        return;
    }
    out.append("{\"name\":");
    json::append_json_string(out, r.name);
    out.append(",\"path\":");
    json::append_json_string(out, r.path);
    out.append(",\"is_dir\":");
    json::append_json_bool(out, r.is_dir);
    // write_size_entry adds its own leading comma, since `first` defaults to false.
    write_size_entry(out, r.size);
    out.append(",\"modified\":");
    json::append_json_string(out, r.modified);
    out.push_back('}');
}

void write_match(std::string_view path, const platform::Metadata& metadata, std::string& out) {
    // A plain path is valid UTF-8, and so is its name.
    if (!json::is_plain_json_text(path)) {
        write_search_result(make_search_result(path, metadata), out);
        return;
    }
    char modified[24];
    const auto modified_end =
        std::to_chars(modified, modified + sizeof modified,
                      platform::unix_seconds_from_ticks(metadata.last_write_time))
            .ptr;
    // The name, flags, size and time are taken as make_search_result takes them, so a plain path
    // gives the same JSON on either route.
    write_plain_record(out, path_file_name(path), path, metadata.is_directory(), metadata.size,
                       std::string_view(modified, modified_end));
}

void write_search_results(std::span<const SearchResult> results, std::string& out) {
    out.push_back('[');
    for (std::size_t i = 0; i < results.size(); ++i) {
        // Commas go only between records, so an empty span gives "[]".
        if (i != 0) out.push_back(',');
        write_search_result(results[i], out);
    }
    out.push_back(']');
}

}  // namespace kelvo::search
