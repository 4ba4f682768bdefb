#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace kelvo::json {

// The reader failure texts that the page sees when an argument has the wrong shape, e.g.
// "invalid type: integer `5`, expected a string".

// "null", "boolean `true`", "integer `-3`", "floating point `1.0`", "string \"a\\n\"",
// "sequence" or "map".
std::string describe_json_value(const nlohmann::json& value);

std::string invalid_type_error(const nlohmann::json& value, std::string_view expected);
std::string invalid_length_error(std::size_t length, std::string_view expected);
std::string missing_field_error(std::string_view field);

// The shortest decimal digits that read back as `value`, never in exponent notation, with
// ".0" added when no "." appears: 1e3 gives "1000.0", -0.0 gives "-0.0".
std::string format_float_plain(double value);

// The text in double quotes with \" \\ \n \r \t \0 escaped and other control characters
// written as \u{XX} (lower-case hex, no leading zeros). `text` is valid UTF-8.
std::string quote_debug(std::string_view text);

}  // namespace kelvo::json
