/*
 * Measures nesting in a single pass over the bytes, tracking only the depth, whether it is inside
 * a string and whether the previous string byte was an unescaped backslash.
 */
#include "json/json_nesting.h"

namespace kelvo::json {

bool json_nesting_exceeds(std::string_view text, std::size_t max_depth) noexcept {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                in_string = true;
                break;
            case '[':
            case '{':
                if (++depth > max_depth) return true;
                break;
            case ']':
            case '}':
                // A stray closer at depth zero is ignored rather than wrapping the count, so in
                // "]][" the last bracket still counts as depth one.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return false;
}

}  // namespace kelvo::json
