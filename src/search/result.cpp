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
        if (path == "." || path.ends_with("/.")) {
            path.remove_suffix(1);
            if (path.empty()) return {};
            continue;
        }
        break;
    }
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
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
    const std::size_t room = limit - std::min(limit, to.size());
    const auto take = static_cast<std::ptrdiff_t>(std::min(room, from.size()));
    to.insert(to.end(), std::make_move_iterator(from.begin()),
              std::make_move_iterator(from.begin() + take));
}

void write_size_entry(std::string& out, std::uint64_t size, bool first) {
    json::append_json_key(out, "size", first);
    json::append_json_uint(out, size);
}

void write_search_result(const SearchResult& r, std::string& out) {
    // Most records need no escaping and are written in one piece.
    if (json::is_plain_json_text(r.name) && json::is_plain_json_text(r.path) &&
        json::is_plain_json_text(r.modified)) {
        char size[24];
        const auto size_end = std::to_chars(size, size + sizeof size, r.size).ptr;
        json::append_json_pieces(out, {"{\"name\":\"", r.name, "\",\"path\":\"", r.path,
                                       "\",\"is_dir\":", r.is_dir ? "true" : "false",
                                       ",\"size\":", std::string_view(size, size_end),
                                       ",\"modified\":\"", r.modified, "\"}"});
        return;
    }
    out.append("{\"name\":");
    json::append_json_string(out, r.name);
    out.append(",\"path\":");
    json::append_json_string(out, r.path);
    out.append(",\"is_dir\":");
    json::append_json_bool(out, r.is_dir);
    write_size_entry(out, r.size);
    out.append(",\"modified\":");
    json::append_json_string(out, r.modified);
    out.push_back('}');
}

void write_search_results(std::span<const SearchResult> results, std::string& out) {
    out.push_back('[');
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (i != 0) out.push_back(',');
        write_search_result(results[i], out);
    }
    out.push_back(']');
}

}  // namespace kelvo::search
