#pragma once

#include <string>
#include <string_view>

namespace kelvo::platform {

// File names and paths are bytes; a text is "valid" when those bytes are valid UTF-8.
bool is_valid_utf8(std::string_view bytes) noexcept;

// Appends `bytes` to `out` with each maximal invalid UTF-8 sequence replaced by U+FFFD.
void append_lossy_utf8(std::string& out, std::string_view bytes);
std::string to_lossy_utf8(std::string_view bytes);

// Removes characters with the Unicode White_Space property from both ends.
std::string_view trim_white_space(std::string_view text) noexcept;

// A path pasted with its quotes ("C:\My Folder" copied as text) still names the file: trim
// white space, then drop every double quote at either end. White space inside the quotes stays.
std::string_view trim_and_unquote(std::string_view text) noexcept;

// Lower-cases ASCII letters only; every other byte stays.
void ascii_lower_in_place(std::string& text) noexcept;
std::string ascii_lower(std::string_view text);
constexpr char ascii_lower(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// Whether `text` holds a NUL byte, which a system call would silently cut the path at.
constexpr bool has_nul(std::string_view text) noexcept {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace kelvo::platform
