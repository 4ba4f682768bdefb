/*
 * Turns a search's filter rows into one CompiledFilters. Kinds that may repeat (extensions, name
 * and path needles, excluded prefixes) all add to the result. The path prefix, size bounds and
 * date bounds take only the first row of their kind. Of folder_only and file_only, the later row
 * wins. Texts are trimmed, lowered or normalized as they are read, and a row that ends up empty
 * adds nothing.
 */
#include <algorithm>

#include "platform/text.h"
#include "search/filters.h"

namespace kelvo::search {
namespace {

// Kinds match by the whole, case-sensitive text.
const Filter* first_of_kind(std::span<const Filter> filters, std::string_view kind) {
    // Answers a pointer into `filters`, valid only while the span's storage lives.
    const auto found = std::ranges::find(filters, kind, &Filter::type);
    return found == filters.end() ? nullptr : &*found;
}

// Calls `visit` with each piece of `text` between the separators, the last piece included.
template <typename Visit>
void for_each_piece(std::string_view text, char separator, Visit&& visit) {
    // An empty text or a trailing separator yields an empty piece: "a,,b," visits "a", "", "b",
    // "". Callers skip empty pieces themselves.
    for (;;) {
        const std::size_t at = text.find(separator);
        visit(text.substr(0, at));
        if (at == std::string_view::npos) return;
        text.remove_prefix(at + 1);
    }
}

void add_extensions(std::string_view value, ExtensionSet& set) {
    for_each_piece(value, ',', [&](std::string_view piece) {
        piece = platform::trim_white_space(piece);
        if (piece.empty()) return;
        // Lowercases each trimmed piece and prefixes a dot when missing, so " TXT, .Md" adds
        // ".txt" and ".md".
        std::string extension = platform::ascii_lower(piece);
        if (!extension.starts_with('.')) extension.insert(extension.begin(), '.');
        set.insert(std::move(extension));
    });
}

// The first row of the kind decides; a row without a usable value gives no bound.
std::optional<std::int64_t> first_date_start(std::span<const Filter> filters,
                                             std::string_view kind) {
    const Filter* row = first_of_kind(filters, kind);
    if (row == nullptr || !row->value) return std::nullopt;
    // The start value is trimmed before parsing, and the bound is the start of that day.
    const auto date = parse_filter_date(platform::trim_white_space(*row->value));
    if (!date) return std::nullopt;
    return day_start(*date);
}

std::optional<std::int64_t> first_range_end(std::span<const Filter> filters,
                                            std::string_view kind) {
    const Filter* row = first_of_kind(filters, kind);
    if (row == nullptr || !row->value2) return std::nullopt;
    // The range's end comes from its second value, which is handed to parse_date_end without the
    // trim the start gets.
    return parse_date_end(*row->value2);
}

template <typename Pick>
std::optional<std::int64_t> combine(std::optional<std::int64_t> a, std::optional<std::int64_t> b,
                                    Pick pick) {
    // Both present: `pick` decides; one present: that one; neither: no bound.
    if (a && b) return pick(*a, *b);
    return a ? a : b;
}

struct TimeBounds {
    std::optional<std::int64_t> after;
    std::optional<std::int64_t> before;
};

TimeBounds compile_time_bounds(std::span<const Filter> filters, std::string_view after_kind,
                               std::string_view before_kind, std::string_view range_kind) {
    const auto after = first_date_start(filters, after_kind);
    const auto before = first_date_start(filters, before_kind);
    const auto range_start = first_date_start(filters, range_kind);
    const auto range_end = first_range_end(filters, range_kind);
    // The after/before rows and the range row narrow each other: the later start and the earlier
    // end win. An after bound of 500 with a range starting at 300 gives 500.
    return {
        combine(after, range_start, [](auto x, auto y) { return std::max(x, y); }),
        combine(before, range_end, [](auto x, auto y) { return std::min(x, y); }),
    };
}

std::optional<std::uint64_t> first_size_bound(std::span<const Filter> filters,
                                              std::string_view kind) {
    const Filter* row = first_of_kind(filters, kind);
    if (row == nullptr) return std::nullopt;
    // A row without a value parses an empty text and a missing unit means B, so whether such a row
    // bounds anything is up to parse_size_bound.
    return parse_size_bound(row->value.value_or(""), row->unit.value_or("B"));
}

std::optional<std::string> compile_path_prefix(std::span<const Filter> filters) {
    const Filter* row = first_of_kind(filters, "path_prefix");
    if (row == nullptr || !row->value) return std::nullopt;
    std::string prefix = normalize_filter_path(*row->value);
    if (prefix.empty()) return std::nullopt;
    return prefix;
}

}  // namespace

std::vector<std::string> normalized_prefix_lines(std::string_view value) {
    std::vector<std::string> prefixes;
    // A carriage return before the line feed is white space and goes with the trim.
    for_each_piece(value, '\n', [&](std::string_view line) {
        std::string prefix = normalize_filter_path(line);
        // Lines that normalize to nothing, blank ones included, are dropped.
        if (!prefix.empty()) prefixes.push_back(std::move(prefix));
    });
    return prefixes;
}

std::vector<std::string> exclude_prefix_values(std::span<const Filter> filters) {
    std::vector<std::string> prefixes;
    for (const Filter& row : filters) {
        // Unlike the single-row kinds, every exclude_path_prefix row counts, each holding one
        // prefix per line.
        if (row.type != "exclude_path_prefix" || !row.value) continue;
        for (std::string& prefix : normalized_prefix_lines(*row.value)) {
            prefixes.push_back(std::move(prefix));
        }
    }
    return prefixes;
}

CompiledFilters compile_filters(std::span<const Filter> filters) {
    CompiledFilters compiled;
    for (const Filter& row : filters) {
        if (row.type == "extension") {
            add_extensions(row.value.value_or(""), compiled.extension_set);
        } else if (row.type == "name_contains" && row.value) {
            // Name needles are trimmed and lowered, while path needles go through
            // normalize_filter_path instead.
            const std::string_view needle = platform::trim_white_space(*row.value);
            if (!needle.empty()) compiled.name_contains.push_back(platform::ascii_lower(needle));
        } else if (row.type == "path_contains" && row.value) {
            std::string needle = normalize_filter_path(*row.value);
            if (!needle.empty()) compiled.path_contains.push_back(std::move(needle));
        } else if (row.type == "folder_only") {
            compiled.folder_only = true;
            compiled.file_only = false;
        } else if (row.type == "file_only") {
            compiled.file_only = true;
            compiled.folder_only = false;
        } else if (row.type == "hidden") {
            compiled.hidden = true;
        } else if (row.type == "readonly") {
            compiled.readonly = true;
        }
    }
    // These kinds follow their own first-row or all-rows rules, so their place among the loop's
    // rows does not matter.
    compiled.exclude_prefixes = exclude_prefix_values(filters);
    compiled.path_prefix = compile_path_prefix(filters);
    compiled.size_gt = first_size_bound(filters, "size_gt");
    compiled.size_lt = first_size_bound(filters, "size_lt");

    const auto modified =
        compile_time_bounds(filters, "modified_after", "modified_before", "modified_range");
    compiled.modified_after = modified.after;
    compiled.modified_before = modified.before;
    const auto created =
        compile_time_bounds(filters, "created_after", "created_before", "created_range");
    compiled.created_after = created.after;
    compiled.created_before = created.before;
    return compiled;
}

}  // namespace kelvo::search
