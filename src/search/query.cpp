/*
 * Reads a search query from parsed JSON in either of two shapes: an object with named fields, or
 * an array with the fields in position. It returns the first error as text.
 * deserialize_search_query reads the filter list, and each element goes through
 * deserialize_filter, which picks the object reader or the array reader. The type field must be a
 * string; the other fields may also be null. Errors are built by the json helpers from the value
 * found and a description of what was expected.
 */
#include "search/query.h"

#include <array>
#include <nlohmann/json.hpp>

#include "json/json_value_description.h"

namespace kelvo::search {
namespace {

// The type descriptions that a reader's errors name as expected.
constexpr std::string_view search_query_expecting() {
    return "struct SearchQuery";
}
constexpr std::string_view filter_expecting() {
    return "struct Filter";
}

// Length errors name the element count that each positional form expects.
constexpr std::string_view SEARCH_QUERY_LENGTH_EXPECTING = "struct SearchQuery with 1 element";
constexpr std::string_view FILTER_LENGTH_EXPECTING = "struct Filter with 4 elements";
constexpr std::string_view SEQUENCE_EXPECTING = "a sequence";
constexpr std::string_view STRING_EXPECTING = "a string";
constexpr std::string_view TOO_LONG_EXPECTING = "fewer elements in array";

using Field = std::expected<std::optional<std::string>, std::string>;

std::expected<std::string, std::string> read_required_text(const nlohmann::json& value) {
    if (!value.is_string())
        return std::unexpected(json::invalid_type_error(value, STRING_EXPECTING));
    return value.get<std::string>();
}

// A null leaves the field absent; an empty text is kept as a present value.
Field read_optional_text(const nlohmann::json& value) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_string())
        return std::unexpected(json::invalid_type_error(value, STRING_EXPECTING));
    return value.get<std::string>();
}

std::expected<std::vector<Filter>, std::string> read_filter_list(const nlohmann::json& value) {
    if (!value.is_array())
        return std::unexpected(json::invalid_type_error(value, SEQUENCE_EXPECTING));
    std::vector<Filter> filters;
    // The first bad element ends the read, so later elements are never looked at.
    filters.reserve(value.size());
    for (const auto& element : value) {
        auto filter = deserialize_filter(element);
        if (!filter) return std::unexpected(std::move(filter.error()));
        filters.push_back(std::move(*filter));
    }
    return filters;
}

// Object keys are visited in ascending byte order (the order of the parsed object's map),
// so when several fields are bad the first in that order is reported.
std::expected<Filter, std::string> read_filter_object(const nlohmann::json& object) {
    Filter filter;
    // This is tracked apart from the text because an empty type is a present, valid value.
    bool has_type = false;
    for (const auto& [key, value] : object.items()) {
        if (key == "type") {
            auto type = read_required_text(value);
            if (!type) return std::unexpected(std::move(type.error()));
            filter.type = std::move(*type);
            has_type = true;
            continue;
        }
        // The key picks the optional field to fill; any other key maps to null and is skipped
        // below, so unknown keys are not errors.
        std::optional<std::string>* field = key == "value"    ? &filter.value
                                            : key == "value2" ? &filter.value2
                                            : key == "unit"   ? &filter.unit
                                                              : nullptr;
        if (field == nullptr) continue;
        auto text = read_optional_text(value);
        if (!text) return std::unexpected(std::move(text.error()));
        *field = std::move(*text);
    }
    // The type is checked only after every key has been read, so a bad optional field is reported
    // ahead of a missing type.
    if (!has_type) return std::unexpected(json::missing_field_error("type"));
    return filter;
}

// The positional form: type, value, value2, unit, read one element at a time.
std::expected<Filter, std::string> read_filter_array(const nlohmann::json& array) {
    Filter filter;
    // An empty array reports length 0 before any element is read.
    if (array.empty())
        return std::unexpected(json::invalid_length_error(0, FILTER_LENGTH_EXPECTING));
    auto type = read_required_text(array[0]);
    if (!type) return std::unexpected(std::move(type.error()));
    filter.type = std::move(*type);

    const std::array<std::optional<std::string>*, 3> optional_fields = {
        &filter.value, &filter.value2, &filter.unit};
    for (std::size_t i = 0; i < optional_fields.size(); ++i) {
        // The element index is one past the field's slot, since element 0 holds the type.
        const std::size_t index = i + 1;
        // A short array fails at the first missing position: ["name", null] reports length 2.
        if (index >= array.size())
            return std::unexpected(json::invalid_length_error(index, FILTER_LENGTH_EXPECTING));
        auto text = read_optional_text(array[index]);
        if (!text) return std::unexpected(std::move(text.error()));
        *optional_fields[i] = std::move(*text);
    }
    // Extra elements are checked last, so a bad field among the first four is reported before the
    // excess; a five-element array reports 5.
    if (array.size() > 4)
        return std::unexpected(json::invalid_length_error(array.size(), TOO_LONG_EXPECTING));
    return filter;
}

}  // namespace

std::expected<SearchQuery, std::string> deserialize_search_query(const nlohmann::json& value) {
    if (value.is_object()) {
        // In the object form only "filters" is read; any other key is ignored.
        const auto found = value.find("filters");
        if (found == value.end()) return std::unexpected(json::missing_field_error("filters"));
        auto filters = read_filter_list(*found);
        if (!filters) return std::unexpected(std::move(filters.error()));
        return SearchQuery{std::move(*filters)};
    }
    if (value.is_array()) {
        if (value.empty())
            return std::unexpected(json::invalid_length_error(0, SEARCH_QUERY_LENGTH_EXPECTING));
        auto filters = read_filter_list(value[0]);
        if (!filters) return std::unexpected(std::move(filters.error()));
        // As with filters, a bad first element is reported before an overlong array.
        if (value.size() > 1)
            return std::unexpected(json::invalid_length_error(value.size(), TOO_LONG_EXPECTING));
        return SearchQuery{std::move(*filters)};
    }
    return std::unexpected(json::invalid_type_error(value, search_query_expecting()));
}

std::expected<Filter, std::string> deserialize_filter(const nlohmann::json& value) {
    // Anything other than an object or an array, null included, fails as a type error naming the
    // struct.
    if (value.is_object()) return read_filter_object(value);
    if (value.is_array()) return read_filter_array(value);
    return std::unexpected(json::invalid_type_error(value, filter_expecting()));
}

}  // namespace kelvo::search
