#include <gtest/gtest.h>

#include "asset_path.h"
#include "byte_range.h"

namespace kelvo {
namespace {

TEST(AssetPath, DecodesTheEncodedAbsolutePath) {
    EXPECT_EQ(asset_path_from_url_path("/%2Ftmp%2Fa%20b.txt").value(), "/tmp/a b.txt");
    EXPECT_EQ(asset_path_from_url_path("/%2Fdata%2F%C3%A9%3F%23.txt").value(),
              "/data/\xC3\xA9?#.txt");
    // Written without encoding, the path is still absolute.
    EXPECT_EQ(asset_path_from_url_path("/tmp/a.txt").value(), "/tmp/a.txt");
    for (const char* bad : {"/", "", "/%2", "/%zz", "/a%00b"}) {
        EXPECT_FALSE(asset_path_from_url_path(bad).has_value()) << bad;
    }
}

std::string show(const RangeRequest& r) {
    if (std::holds_alternative<WholeFile>(r)) return "whole";
    if (std::holds_alternative<UnsatisfiableRange>(r)) return "416";
    const auto& b = std::get<ByteRange>(r);
    return std::to_string(b.first) + "-" + std::to_string(b.last);
}

TEST(ByteRange, Forms) {
    struct Case {
        std::optional<std::string_view> header;
        std::uint64_t size;
        const char* expected;
    };
    const Case cases[] = {
        {std::nullopt, 100, "whole"},  {"bytes=0-9", 100, "0-9"},   {"bytes=10-", 100, "10-99"},
        {"bytes=-10", 100, "90-99"},   {"bytes=-500", 100, "0-99"}, {"bytes=90-500", 100, "90-99"},
        {"bytes=99-99", 100, "99-99"}, {"bytes=100-", 100, "416"},  {"bytes=-0", 100, "416"},
        {"bytes=0-", 0, "416"},        {"bytes=5-2", 100, "whole"}, {"bytes=0-1,5-6", 100, "whole"},
        {"items=0-1", 100, "whole"},   {"bytes=a-b", 100, "whole"}, {"bytes=-", 100, "whole"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(parse_range_header(c.header, c.size, 0)), c.expected)
            << c.header.value_or("<none>") << " of " << c.size;
    }
}

TEST(ByteRange, LongRangesAreCutToTheCap) {
    EXPECT_EQ(show(parse_range_header("bytes=0-", 1000, 64)), "0-63");
    EXPECT_EQ(show(parse_range_header("bytes=100-199", 1000, 64)), "100-163");
    EXPECT_EQ(show(parse_range_header("bytes=-10", 1000, 64)), "990-999");
}

}  // namespace
}  // namespace kelvo
