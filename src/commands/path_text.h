#pragma once

#include <string_view>

#include "platform/text.h"

namespace kelvo::commands {

// A path pasted with its quotes ("C:\My Folder" copied as text) still names the file: trim
// white space, then drop every double quote at either end. White space inside the quotes stays.
inline std::string_view trim_and_unquote(std::string_view text) noexcept {
    text = platform::trim_white_space(text);
    while (!text.empty() && text.front() == '"') text.remove_prefix(1);
    while (!text.empty() && text.back() == '"') text.remove_suffix(1);
    return text;
}

}  // namespace kelvo::commands
