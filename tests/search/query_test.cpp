/*
 * Tests how a search query is read from parsed JSON. deserialize_search_query accepts either an
 * object with a "filters" array or a one-element array that holds the list. deserialize_filter
 * reads each row either as an object or as an array of exactly four elements. Errors come back as
 * text, which is compared word for word, including the way describe_json_value renders the
 * offending value. Texts are kept exactly as sent, and unknown keys are ignored.
 */
#include "search/query.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "json/json_value_description.h"

namespace kelvo::search {
namespace {

using nlohmann::json;

// Returns the error text, or a marker when reading succeeded, so a mismatch shows up in EXPECT_EQ
// as well as in the EXPECT_FALSE.
std::string query_error(const char* text) {
    const auto query = deserialize_search_query(json::parse(text));
    EXPECT_FALSE(query.has_value()) << text;
    return query ? std::string("(no error)") : query.error();
}

// The id and extra keys are ignored. Leading and trailing spaces in type and unit are kept, an
// empty value stays an empty string, and a null value2 becomes an empty optional.
TEST(DeserializeSearchQuery, ReadsRowsInOrderKeepingTextsAsSent) {
    const auto query = deserialize_search_query(json::parse(R"({
        "extra": {"anything": [1, 2]},
        "filters": [
            {"id": 3.5, "type": "extension", "value": "pdf"},
            {"type": " name_contains", "value": "", "value2": null, "unit": " KB "},
            ["size_gt", "10", null, null]
        ]})"));
    ASSERT_TRUE(query.has_value()) << query.error();
    // Fields follow the order of the positional form: type, value, value2, unit.
    const std::vector<Filter> expected = {
        {"extension", "pdf", std::nullopt, std::nullopt},
        {" name_contains", "", std::nullopt, " KB "},
        {"size_gt", "10", std::nullopt, std::nullopt},
    };
    EXPECT_EQ(query->filters, expected);
}

// An empty list is accepted both as an object and as a one-element array holding an empty list.
TEST(DeserializeSearchQuery, EmptyListsInBothForms) {
    for (const char* text : {R"({"filters": []})", "[[]]"}) {
        const auto query = deserialize_search_query(json::parse(text));
        ASSERT_TRUE(query.has_value()) << text;
        EXPECT_TRUE(query->filters.empty());
    }
}

// Field names are case sensitive, so "Filters" counts as missing. The shape of the whole query is
// judged before any of its rows are read.
TEST(DeserializeSearchQuery, ShapeErrors) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"Filters": []})", "missing field `filters`"},
        {R"({})", "missing field `filters`"},
        {R"({"filters": null})", "invalid type: null, expected a sequence"},
        {R"({"filters": {}})", "invalid type: map, expected a sequence"},
        {R"({"filters": "x"})", R"(invalid type: string "x", expected a sequence)"},
        {"null", "invalid type: null, expected struct SearchQuery"},
        {R"("a\"b")", R"(invalid type: string "a\"b", expected struct SearchQuery)"},
        {"true", "invalid type: boolean `true`, expected struct SearchQuery"},
        {"[]", "invalid length 0, expected struct SearchQuery with 1 element"},
        {"[[], 1]", "invalid length 2, expected fewer elements in array"},
        // The first element is read before the length is judged.
        {"[5, 1]", "invalid type: integer `5`, expected a sequence"},
        // The first bad row stops the reading, even after a good one.
        {R"({"filters": [{"type": "hidden"}, {"value": "x"}]})", "missing field `type`"},
    };
    for (const auto& c : cases) EXPECT_EQ(query_error(c.json), c.error) << c.json;
}

// In object form only type is required, and any other key may be missing or null. The positional
// form needs exactly four elements, and each one is checked in turn, so a bad fourth element is
// reported ahead of the extra fifth one.
TEST(DeserializeFilter, RowErrorsAndPositionalForm) {
    struct Case {
        const char* json;
        const char* error;  // nullptr: reads without error
    };
    const Case cases[] = {
        {R"({"id": 1, "value": "x"})", "missing field `type`"},
        {R"({"type": null})", "invalid type: null, expected a string"},
        {R"({"type": "hidden", "value": 5})", "invalid type: integer `5`, expected a string"},
        {R"({"type": "x", "value2": [1]})", "invalid type: sequence, expected a string"},
        {R"({"type": "x", "unit": false})", "invalid type: boolean `false`, expected a string"},
        // Keys are visited in byte order: "type" before "unit" before "value".
        {R"({"value": 1, "unit": 2, "type": 3})", "invalid type: integer `3`, expected a string"},
        {R"({"value": 1, "unit": 2, "type": "t"})", "invalid type: integer `2`, expected a string"},
        {R"({"type": "Extension"})", nullptr},
        {"[]", "invalid length 0, expected struct Filter with 4 elements"},
        {R"(["a", "b"])", "invalid length 2, expected struct Filter with 4 elements"},
        {R"(["a", 7])", "invalid type: integer `7`, expected a string"},
        {R"(["a", "b", null, null])", nullptr},
        {R"(["a", "b", null, null, 0])", "invalid length 5, expected fewer elements in array"},
        {R"(["a", "b", null, 1, 0])", "invalid type: integer `1`, expected a string"},
        {"3", "invalid type: integer `3`, expected struct Filter"},
        {R"("hidden")", R"(invalid type: string "hidden", expected struct Filter)"},
    };
    for (const auto& c : cases) {
        const auto filter = deserialize_filter(json::parse(c.json));
        if (c.error == nullptr) {
            EXPECT_TRUE(filter.has_value()) << c.json << ": " << filter.error();
        } else {
            EXPECT_EQ(filter ? "(no error)" : filter.error(), c.error) << c.json;
        }
    }
    // The positional elements fill the fields in order, with null read as an empty optional.
    const auto positional = deserialize_filter(json::parse(R"(["a", "b", null, null])"));
    EXPECT_EQ(*positional, (Filter{"a", "b", std::nullopt, std::nullopt}));
}

// Integers are printed as they are, at both 64-bit extremes. Floating values are always shown with
// a fractional part and never in exponent form, so 1e3 prints as 1000.0. Strings are quoted, with
// escapes for backslash, quote and control characters, while arrays and objects are named only by
// their kind.
TEST(DescribeJsonValue, NumbersAndStrings) {
    struct Case {
        json value;
        const char* description;
    };
    const Case cases[] = {
        {json::parse("5"), "integer `5`"},
        {json::parse("-5"), "integer `-5`"},
        {json::parse("18446744073709551615"), "integer `18446744073709551615`"},
        {json::parse("-9223372036854775808"), "integer `-9223372036854775808`"},
        {json::parse("1.5"), "floating point `1.5`"},
        {json::parse("5.0"), "floating point `5.0`"},
        {json::parse("1e3"), "floating point `1000.0`"},
        {json::parse("-0.0"), "floating point `-0.0`"},
        {json::parse("1.25e-7"), "floating point `0.000000125`"},
        {json::parse("123.456"), "floating point `123.456`"},
        {json::parse("1e21"), "floating point `1000000000000000000000.0`"},
        {json::parse("0.1"), "floating point `0.1`"},
        {json("a\"b\\c\n\r\t"), "string \"a\\\"b\\\\c\\n\\r\\t\""},
        {json(std::string("\0\x01\x1f\x7f", 4)), "string \"\\0\\u{1}\\u{1f}\\u{7f}\""},
        // C1 controls are escaped; other characters, quotes and non-ASCII included, are not.
        {json("\xC2\x85 caf\xC3\xA9 'q'"), "string \"\\u{85} caf\xC3\xA9 'q'\""},
        {json::array(), "sequence"},
        {json::object(), "map"},
    };
    for (const auto& c : cases) EXPECT_EQ(kelvo::json::describe_json_value(c.value), c.description);
}

}  // namespace
}  // namespace kelvo::search
