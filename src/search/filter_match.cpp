#include <algorithm>
#include <array>

#include "platform/text.h"
#include "search/filter_path.h"
#include "search/filters.h"
#include "search/result.h"

namespace kelvo::search {
namespace {

// Per-thread scratch space: the entry tests run millions of times a second on every worker,
// so the derived texts reuse one buffer per thread instead of allocating per entry.
std::string& normalized_path_buffer() {
    thread_local std::string buffer;
    return buffer;
}

std::string& lowered_name_buffer() {
    thread_local std::string buffer;
    return buffer;
}

// The text after the last "." of the name, when the name has an extension at all: a name
// without a dot, or whose only leading dot starts it (".gitignore"), has none.
std::optional<std::string_view> extension_of(std::string_view name) noexcept {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

// Whether `text` equals `lower` (already lower-case) when its ASCII letters are lowered.
bool equals_ascii_lowered(std::string_view text, std::string_view lower) noexcept {
    return text.size() == lower.size() &&
           std::ranges::equal(text, lower, {}, [](char c) { return platform::ascii_lower(c); });
}

// The extension of the path's last name, looked for from the end of the path: most names end
// in a short one, and the name itself need not be found first. A path that ends in a separator
// or a dot takes the general way.
std::optional<std::string_view> extension_of_path(std::string_view path) noexcept {
    if (path.empty() || path.back() == '/' || path.back() == '.') {
        return extension_of(path_file_name(path));
    }
    for (std::size_t i = path.size(); i-- > 0;) {
        if (path[i] == '/') return std::nullopt;
        if (path[i] == '.') {
            if (i == 0 || path[i - 1] == '/') return std::nullopt;  // the dot starts the name
            return path.substr(i + 1);
        }
    }
    return std::nullopt;
}

bool extension_matches(std::string_view path, const ExtensionSet& set) {
    const auto extension = extension_of_path(path);
    // The set never holds the empty key, so a missing or unreadable extension fails.
    if (!extension) return false;

    // A few extensions are compared one by one, most of them failing on their length, which
    // is quicker than hashing the entry's; only an equal one is checked for being readable.
    constexpr std::size_t FEW = 4;
    if (set.size() <= FEW) {
        return std::ranges::any_of(set, [&](const std::string& key) {
            return equals_ascii_lowered(*extension, std::string_view(key).substr(1)) &&
                   platform::is_valid_utf8(*extension);
        });
    }
    if (!platform::is_valid_utf8(*extension)) return false;

    // A file name is at most 255 bytes on Linux, so its key fits on the stack; a longer
    // text (a path typed by hand) takes the allocating path.
    std::array<char, 256> key;
    if (extension->size() + 1 > key.size()) {
        std::string long_key = "." + platform::ascii_lower(*extension);
        return set.contains(std::string_view(long_key));
    }
    key[0] = '.';
    std::ranges::transform(*extension, key.begin() + 1,
                           [](char c) { return platform::ascii_lower(c); });
    return set.contains(std::string_view(key.data(), extension->size() + 1));
}

bool name_matches(std::string_view path, const std::vector<std::string>& needles) {
    std::string& name = lowered_name_buffer();
    name.clear();
    const std::string_view raw = path_file_name(path);
    if (platform::is_valid_utf8(raw)) {
        name.append(raw);
        platform::ascii_lower_in_place(name);
    }
    return std::ranges::all_of(
        needles, [&](const std::string& needle) { return name.find(needle) != std::string::npos; });
}

bool is_excluded(std::string_view normalized, const std::vector<std::string>& prefixes) {
    return std::ranges::any_of(
        prefixes, [&](const std::string& prefix) { return is_at_or_below(normalized, prefix); });
}

bool contains_all(std::string_view normalized, const std::vector<std::string>& needles) {
    return std::ranges::all_of(needles, [&](const std::string& needle) {
        return normalized.find(needle) != std::string_view::npos;
    });
}

// Strict bounds on whole Unix seconds; an absent bound passes everything.
bool within_time_bounds(std::int64_t ticks, const std::optional<std::int64_t>& after,
                        const std::optional<std::int64_t>& before) noexcept {
    if (!after && !before) return true;
    const std::int64_t seconds = platform::unix_seconds_from_ticks(ticks);
    if (after && !(seconds > *after)) return false;
    if (before && !(seconds < *before)) return false;
    return true;
}

}  // namespace

bool matches_entry(std::string_view path, bool is_folder, const CompiledFilters& filters) {
    // Every test must pass, so the cheap ones run first; the outcome is the same in any order.
    if (is_folder ? filters.file_only : filters.folder_only) return false;
    if (!is_folder && !filters.extension_set.empty() &&
        !extension_matches(path, filters.extension_set))
        return false;
    if (!filters.name_contains.empty() && !name_matches(path, filters.name_contains)) return false;

    if (filters.exclude_prefixes.empty() && !filters.path_prefix && filters.path_contains.empty())
        return true;
    std::string& normalized = normalized_path_buffer();
    normalize_filter_path_into(path, normalized);
    if (is_excluded(normalized, filters.exclude_prefixes)) return false;
    if (filters.path_prefix && !is_at_or_below(normalized, *filters.path_prefix)) return false;
    return contains_all(normalized, filters.path_contains);
}

bool may_descend(std::string_view folder_path, const CompiledFilters& filters) {
    if (filters.exclude_prefixes.empty() && !filters.path_prefix) return true;
    std::string& folder = normalized_path_buffer();
    normalize_filter_path_into(folder_path, folder);
    if (is_excluded(folder, filters.exclude_prefixes)) return false;
    if (!filters.path_prefix) return true;
    const std::string& prefix = *filters.path_prefix;
    // Inside the prefix folder, or on the way down to it.
    return folder.empty() || is_at_or_below(folder, prefix) || is_below(prefix, folder);
}

bool matches_metadata(const platform::Metadata& metadata, const CompiledFilters& filters) {
    if (filters.hidden && !metadata.has(platform::FILE_ATTRIBUTE_HIDDEN)) return false;
    if (filters.readonly && !metadata.has(platform::FILE_ATTRIBUTE_READONLY)) return false;
    if (filters.size_gt && !(metadata.size > *filters.size_gt)) return false;
    if (filters.size_lt && !(metadata.size < *filters.size_lt)) return false;
    if (!within_time_bounds(metadata.last_write_time, filters.modified_after,
                            filters.modified_before))
        return false;
    return within_time_bounds(metadata.creation_time, filters.created_after,
                              filters.created_before);
}

}  // namespace kelvo::search
