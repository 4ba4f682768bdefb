#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

namespace detail {

// A literal piece is copied with its size known when compiled: a few moves, not a call.
template <std::size_t N>
constexpr std::size_t piece_size(const char (&)[N]) noexcept {
    return N - 1;
}
inline std::size_t piece_size(std::string_view text) noexcept {
    return text.size();
}

template <std::size_t N>
char* put_piece(char* at, const char (&literal)[N]) noexcept {
    std::memcpy(at, literal, N - 1);
    return at + N - 1;
}
inline char* put_piece(char* at, std::string_view text) noexcept {
    if (text.empty()) return at;  // an empty view may have no data at all
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

}  // namespace detail

// Appends the pieces (string literals and views) one after the other with one check for room,
// for the writers of many small records; what they hold must already be JSON.
template <typename... Pieces>
void append_json_pieces(std::string& out, const Pieces&... pieces) {
    const std::size_t start = out.size();
    const std::size_t total = (detail::piece_size(pieces) + ...);
    // The length is counted here: g++ 12's library may hand the operation the new capacity
    // in place of the size asked for.
    out.resize_and_overwrite(start + total, [&](char* data, std::size_t) {
        char* at = data + start;
        ((at = detail::put_piece(at, pieces)), ...);
        return start + total;
    });
}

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
