#include "platform/text.h"

#include <gtest/gtest.h>

namespace kelvo::platform {
namespace {

TEST(Utf8, ValidityAndLossyConversion) {
    struct Case {
        std::string in;
        bool valid;
        std::string lossy;
    };
    const Case cases[] = {
        {"", true, ""},
        {"plain", true, "plain"},
        {"caf\xC3\xA9", true, "caf\xC3\xA9"},
        {"a\xFF"
         "b",
         false,
         "a\xEF\xBF\xBD"
         "b"},
        // A truncated three-byte sequence is one replacement, not two.
        {"x\xE2\x82", false, "x\xEF\xBF\xBD"},
        // An encoded surrogate is invalid: each byte is its own maximal invalid sequence.
        {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.in), c.valid) << c.in;
        EXPECT_EQ(to_lossy_utf8(c.in), c.lossy) << c.in;
        // ASCII runs are skipped a word at a time: the case at every place after one.
        for (std::size_t at = 0; at <= 17; ++at) {
            const std::string padded = std::string(at, 'p') + c.in + "tail";
            EXPECT_EQ(is_valid_utf8(padded), c.valid) << at << c.in;
        }
    }
}

TEST(Trim, RemovesUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(trim_white_space(" \t\r\n a b \v\f"), "a b");
    EXPECT_EQ(trim_white_space("\xC2\xA0x\xE3\x80\x80"), "x");      // U+00A0, U+3000
    EXPECT_EQ(trim_white_space("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");  // U+200B is not White_Space
    EXPECT_EQ(trim_white_space("\"q\""), "\"q\"");
    EXPECT_EQ(trim_white_space("   "), "");
    EXPECT_EQ(trim_white_space("x\xFF "), "x\xFF");
}

}  // namespace
}  // namespace kelvo::platform
