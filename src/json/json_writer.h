#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kelvo::json {

// Appends a JSON string: quotation mark and backslash escaped with a backslash; \b \t \n \f \r
// in their short forms; other controls below U+0020 as \u00XX (lowercase hex); nothing else
// escaped. Bytes that are not valid UTF-8 are written as U+FFFD, so the output is always valid.
void append_json_string(std::string& out, std::string_view text);

// Appends an array of JSON strings, each written as by append_json_string.
void append_json_string_array(std::string& out, std::span<const std::string> texts);

// Whether `text` is written into a JSON string as it is: ASCII without controls, quotation
// marks or backslashes.
bool is_plain_json_text(std::string_view text) noexcept;

// Appends the pieces one after the other with one check for room, for the writers of many
// small records; what they hold must already be JSON.
void append_json_pieces(std::string& out, std::initializer_list<std::string_view> pieces);

void append_json_uint(std::string& out, std::uint64_t value);
void append_json_int(std::string& out, std::int64_t value);
inline void append_json_bool(std::string& out, bool value) {
    out.append(value ? "true" : "false");
}

// Appends `"key":` with a leading comma unless `first`.
inline void append_json_key(std::string& out, std::string_view key, bool first) {
    if (!first) out.push_back(',');
    append_json_string(out, key);
    out.push_back(':');
}

}  // namespace kelvo::json
