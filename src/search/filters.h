#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/metadata.h"
#include "search/query.h"

namespace kelvo::search {

// Lets the extension set be probed with a string_view, so the per-entry test allocates nothing.
struct TransparentStringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};
using ExtensionSet = std::unordered_set<std::string, TransparentStringHash, std::equal_to<>>;

// The filter rows of one search, parsed once and shared read-only by all its worker threads.
struct CompiledFilters {
    std::optional<std::uint64_t> size_gt;
    std::optional<std::uint64_t> size_lt;
    std::optional<std::int64_t> modified_after;   // Unix seconds, exclusive
    std::optional<std::int64_t> modified_before;  // Unix seconds, exclusive
    std::optional<std::int64_t> created_after;
    std::optional<std::int64_t> created_before;
    std::vector<std::string> name_contains;     // ASCII lower-case needles
    std::vector<std::string> path_contains;     // normalized needles
    std::vector<std::string> exclude_prefixes;  // normalized folders
    std::optional<std::string> path_prefix;     // normalized folder
    ExtensionSet extension_set;                 // ".ext", lower-case
    bool file_only = false;
    bool folder_only = false;
    bool hidden = false;
    bool readonly = false;

    // Whether any test looks at an entry's path beyond its name.
    bool tests_paths() const noexcept {
        return !exclude_prefixes.empty() || path_prefix || !path_contains.empty();
    }

    // Whether any test needs the entry's metadata (attributes, size or times).
    bool needs_metadata() const noexcept {
        return hidden || readonly || size_gt || size_lt || modified_after || modified_before ||
               created_after || created_before;
    }
};

// A proleptic Gregorian date; years run from -262143 (exclusive bound: > -262144) to 262142.
struct CalendarDate {
    std::int32_t year = 1970;
    unsigned month = 1;
    unsigned day = 1;

    bool operator==(const CalendarDate&) const = default;
};

CompiledFilters compile_filters(std::span<const Filter> filters);

// Trimmed, "\" turned into "/", ASCII lower-cased, trailing "/" removed (a text of slashes
// only becomes "/"). May be empty.
std::string normalize_filter_path(std::string_view text);

// A byte count from a size text: digits after an optional "+", with an optional fraction
// ("1.5"), times the unit (KB, MB or GB; any other unit counts bytes), rounded down to whole
// bytes. Nothing for any other text or a count above 64 bits.
std::optional<std::uint64_t> parse_size_bound(std::string_view value, std::string_view unit);
std::optional<CalendarDate> parse_filter_date(std::string_view text);
// Unix seconds of 00:00:00 UTC of the date.
std::int64_t day_start(const CalendarDate& date) noexcept;
// Unix seconds of 00:00:00 UTC of the day after the (trimmed) date.
std::optional<std::int64_t> parse_date_end(std::string_view text);

// The normalized non-empty lines of one value, one folder a line, in line order.
std::vector<std::string> normalized_prefix_lines(std::string_view value);
// The normalized non-empty lines of all "exclude_path_prefix" rows, in row and line order.
std::vector<std::string> exclude_prefix_values(std::span<const Filter> filters);

// The tests of one entry. `path` is the entry's path as the search formed it (bytes).
bool matches_entry(std::string_view path, bool is_folder, const CompiledFilters& filters);
bool may_descend(std::string_view folder_path, const CompiledFilters& filters);
bool matches_metadata(const platform::Metadata& metadata, const CompiledFilters& filters);

}  // namespace kelvo::search
