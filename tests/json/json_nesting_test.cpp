#include "json/json_nesting.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace kelvo::json {
namespace {

TEST(JsonNesting, CountsOpenArraysAndObjectsOutsideStrings) {
    const std::string at_bound =
        std::string(MAX_JSON_NESTING, '[') + std::string(MAX_JSON_NESTING, ']');
    const std::pair<std::string, bool> cases[] = {
        {"{}", false},
        {at_bound, false},
        {"[" + at_bound + "]", true},
        {"{\"a\":" + at_bound + "}", true},
        // Brackets inside strings, escaped quotes included, are text.
        {"[\"" + std::string(500, '[') + "\\\"{\"]", false},
        // Closed levels free their place: siblings never add up.
        {at_bound + at_bound, false},
        // Unbalanced closers cannot lower the count below zero to hide a deep opener.
        {std::string(500, ']') + std::string(MAX_JSON_NESTING + 1, '['), true},
    };
    for (const auto& [text, exceeds] : cases) {
        EXPECT_EQ(json_nesting_exceeds(text), exceeds) << text.size();
    }
}

}  // namespace
}  // namespace kelvo::json
