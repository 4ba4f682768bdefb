#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/metadata.h"

namespace kelvo::search {

// One match. Field order is the JSON key order.
struct SearchResult {
    std::string name;      // empty when the path has no name or the name is not valid UTF-8
    std::string path;      // invalid UTF-8 replaced by U+FFFD
    bool is_dir = false;
    std::uint64_t size = 0;
    std::string modified;  // whole Unix seconds, truncated toward zero, as decimal text

    bool operator==(const SearchResult&) const = default;
};

// Builds the record from the entry's path (bytes) and metadata; touches no file.
SearchResult make_search_result(std::string_view path, const platform::Metadata& metadata);

// The last name component of a path: trailing separators and a final "." do not count; a
// root, or a path ending in "..", has none (empty). The separator is the platform's ("/").
std::string_view path_file_name(std::string_view path) noexcept;

// Moves results from the front of `from` to the end of `to` while `to` holds fewer than
// `limit`; the rest of `from` is left behind.
void append_within_limit(std::vector<SearchResult>& to, std::vector<SearchResult>& from,
                         std::size_t limit);

// Appends the compact JSON array of the results.
void write_search_results(std::span<const SearchResult> results, std::string& out);
void write_search_result(const SearchResult& result, std::string& out);
// Appends the JSON of make_search_result(path, metadata), without building the record.
void write_match(std::string_view path, const platform::Metadata& metadata, std::string& out);
// Appends the member `size` (with a leading comma unless `first`).
void write_size_entry(std::string& out, std::uint64_t size, bool first = false);

}  // namespace kelvo::search
