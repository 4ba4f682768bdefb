#pragma once

#include <cstddef>
#include <string_view>

namespace kelvo::json {

// How deeply the page or a harness line may nest arrays and objects. Real calls stay within a
// handful of levels; parsing, describing and printing a value all descend it one level at a
// time, so a text nested thousands of levels deep would exhaust the stack.
inline constexpr std::size_t MAX_JSON_NESTING = 128;

// Whether the JSON text opens more than `max_depth` arrays and objects inside one another
// (brackets inside strings do not count). Looks at the bytes only, so it is safe on any input
// and is asked before the text is parsed.
bool json_nesting_exceeds(std::string_view text, std::size_t max_depth = MAX_JSON_NESTING) noexcept;

}  // namespace kelvo::json
