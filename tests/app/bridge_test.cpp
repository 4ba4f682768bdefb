/*
 * Exercises the bridge between the page and the app with literal inputs: Z85 encoding and bridge
 * key generation, then parse_page_call, which accepts a message only when its key matches exactly
 * and refuses over-deep or NUL-bearing text before any JSON parsing. It also covers route_call,
 * which sends plain names to the command handler and checks "plugin:NAME|OPERATION" names against
 * the grants of a fresh app context, and parse_channel_reference. Where an error message is
 * compared, its wording here must change along with the code's.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/app_context.h"
#include "app/bridge_call.h"
#include "app/bridge_key.h"

namespace kelvo {
namespace {

TEST(BridgeKey, Z85MatchesTheReferenceVectorAndKeysAreFresh) {
    // The eight bytes of the reference vector must encode to exactly the ten characters shown; Z85
    // turns each four bytes into five characters.
    const std::uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(hello), "HelloWorld");

    std::set<std::string> keys;
    // Each of eight keys must be 20 characters; because the set drops duplicates, a final size of
    // 8 shows that no two keys were equal.
    for (int i = 0; i < 8; ++i) {
        const auto key = generate_bridge_key();
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->size(), 20u);
        keys.insert(*key);
    }
    EXPECT_EQ(keys.size(), 8u);
}

TEST(PageCall, CarriesTheKeyOrIsRefused) {
    const std::string key = "0123456789abcdefghij";
    const auto ok = parse_page_call(
        R"({"key":"0123456789abcdefghij","cmd":"search","args":{"query":{"filters":[]}}})", key);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->command, "search");
    EXPECT_EQ(ok->args, nlohmann::json::parse(R"({"query":{"filters":[]}})"));

    const auto no_args = parse_page_call(R"({"key":"0123456789abcdefghij","cmd":"x"})", key);
    ASSERT_TRUE(no_args.has_value());
    EXPECT_EQ(no_args->args, nlohmann::json::object());

    // Each refused message lacks one requirement: no key, a key differing only in the case of one
    // letter, a key one character longer (a prefix match is not enough), a non-string key, no cmd,
    // text that is not JSON, and a top-level array instead of an object.
    for (const char* bad :
         {R"({"cmd":"search"})", R"({"key":"0123456789abcdefghiJ","cmd":"x"})",
          R"({"key":"0123456789abcdefghij0","cmd":"x"})", R"({"key":5,"cmd":"x"})",
          R"({"key":"0123456789abcdefghij"})", "not json", "[]"}) {
        EXPECT_FALSE(parse_page_call(bad, key).has_value()) << bad;
    }
}

TEST(PageCall, RefusesOverDeepNestingAndNulBytesBeforeParsing) {
    const std::string key = "0123456789abcdefghij";
    // With 200,000 open brackets the call must answer with the nesting error, so the depth check
    // works on the raw text before the JSON parser sees it.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    EXPECT_EQ(parse_page_call(R"({"key":"0123456789abcdefghij","cmd":"x","args":)" + deep + "}", key)
                  .error(),
              "Bridge message is nested too deeply");
    // The JSON before the NUL is valid, so the single trailing NUL byte alone must make the call
    // fail.
    EXPECT_EQ(parse_page_call(R"({"key":"0123456789abcdefghij","cmd":"x"})" + std::string(1, '\0'), key)
                  .error(),
              "Bridge message holds a NUL byte");
}

TEST(CallRoute, CommandsPassOperationsAreCheckedAgainstTheGrants) {
    // Grants come from a context generated with no arguments; every route below is checked against
    // them.
    const auto ctx = generate_app_context({});
    EXPECT_TRUE(std::holds_alternative<ToCommand>(route_call("list_search_roots", ctx.grants)));
    // Unknown non-operation names go to the command handler, which answers "not found".
    EXPECT_TRUE(std::holds_alternative<ToCommand>(route_call("Search", ctx.grants)));
    // Every granted operation routes to itself (bridge_calls_test.cpp); a name is split here.
    const auto show = std::get<ToOperation>(route_call("plugin:window|show", ctx.grants));
    EXPECT_EQ(show.operation.plugin, "window");
    EXPECT_EQ(show.operation.operation, "show");
    // Matching is on exact text: other operations of the granted plugin, other plugins, a name
    // with no "|" operation part, a capitalised plugin name and a trailing space are all refused,
    // each with the name followed by " not allowed".
    for (const char* refused :
         {"plugin:window|hide", "plugin:window|set_title", "plugin:window|set_size",
          "plugin:webview|create_webview_window", "plugin:opener|open_url", "plugin:window",
          "plugin:Window|show", "plugin:window|show "}) {
        const auto route = route_call(refused, ctx.grants);
        ASSERT_TRUE(std::holds_alternative<Refused>(route)) << refused;
        EXPECT_EQ(std::get<Refused>(route).error, std::string(refused) + " not allowed");
    }
}

TEST(ChannelReference, ParsesTheIdOrDescribesTheMismatch) {
    // The digits after "__CHANNEL__:" become the id; a non-string value is reported as "invalid
    // type" naming its JSON kind, while a string of the wrong shape is an "invalid value".
    EXPECT_EQ(parse_channel_reference("__CHANNEL__:17").value(), 17u);
    EXPECT_EQ(parse_channel_reference(5).error(),
              "invalid type: integer `5`, expected a channel reference");
    EXPECT_EQ(parse_channel_reference(nullptr).error(),
              "invalid type: null, expected a channel reference");
    // Refused strings: no digits, a non-digit, a trailing space, another prefix and the empty
    // string.
    for (const char* bad : {"__CHANNEL__:", "__CHANNEL__:x", "__CHANNEL__:1 ", "channel:1", ""}) {
        const auto r = parse_channel_reference(bad);
        ASSERT_FALSE(r.has_value()) << bad;
        EXPECT_TRUE(r.error().starts_with("invalid value: string ")) << r.error();
    }
}

}  // namespace
}  // namespace kelvo
