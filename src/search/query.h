#pragma once

#include <expected>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::search {

// One filter row as the page sent it; texts are kept exactly as received.
struct Filter {
    std::string type;
    std::optional<std::string> value = std::nullopt;
    std::optional<std::string> value2 = std::nullopt;
    std::optional<std::string> unit = std::nullopt;

    bool operator==(const Filter&) const = default;
};

struct SearchQuery {
    std::vector<Filter> filters;
};

// Read from the parsed JSON of the `query` argument; a failure carries the reader's
// description ("invalid type: null, expected a sequence", "missing field `type`", ...).
std::expected<SearchQuery, std::string> deserialize_search_query(const nlohmann::json& value);
std::expected<Filter, std::string> deserialize_filter(const nlohmann::json& value);

}  // namespace kelvo::search
