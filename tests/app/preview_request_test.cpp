/*
 * Tests read_preview_request, which checks the arguments naming a file, its kind, a theme and a
 * place on screen, and preview_page_uri, which turns an accepted request into the preview page's
 * address with encoded query values. Each refusal case changes one field of a known-good request,
 * so that field alone causes the failure.
 */
#include "app/preview_request.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

// The path holds a space, non-ASCII letters, '#' and '?', all of which must be escaped in the page
// address; x and width are fractional.
nlohmann::json valid() {
    return {{"path", "/home/u/a b/Ünï #1?.pdf"}, {"kind", "pdf"}, {"theme", "dark"},
            {"x", 10.4}, {"y", 20},  {"width", 640.6}, {"height", 480}};
}

TEST(PreviewRequest, ReadsThePlaceAndAddressesThePreviewsPage) {
    const auto request = read_preview_request(valid());
    ASSERT_TRUE(request.has_value()) << request.error();
    // Fractional values are rounded to the nearest whole number: 10.4 becomes 10 and 640.6 becomes
    // 641.
    EXPECT_EQ(request->place, (PreviewPlace{10, 20, 641, 480}));
    // The path as encodeURIComponent writes it, so the page reads back exactly the same text.
    EXPECT_EQ(preview_page_uri("kelvo://localhost", *request),
              "kelvo://localhost/preview?kind=pdf&path=%2Fhome%2Fu%2Fa%20b%2F%C3%9Cn%C3%AF%20%231%3F.pdf"
              "&theme=dark");
}

TEST(PreviewRequest, RefusesWhatNamesNoFileKindThemeOrPlace) {
    // Each pair breaks one field: a relative path, an embedded NUL, a non-string path, an unknown
    // or folder kind, an unaccepted theme, a negative x, an oversized width and a height given as
    // text.
    const std::pair<const char*, nlohmann::json> changes[] = {
        {"path", "relative/a.pdf"}, {"path", std::string("/a\0b", 4)}, {"path", 7},
        {"kind", "unsupported"},    {"kind", "folder"},                {"theme", "system"},
        {"x", -1},                  {"width", 1e9},                    {"height", "480"},
    };
    for (const auto& [key, value] : changes) {
        auto args = valid();
        args[key] = value;
        EXPECT_FALSE(read_preview_request(args).has_value()) << key << " = " << value;
    }
    auto without_path = valid();
    without_path.erase("path");
    EXPECT_FALSE(read_preview_request(without_path).has_value());
    // A place read from an array rather than an object is refused.
    EXPECT_FALSE(read_preview_place(nlohmann::json::array()).has_value());
}

}  // namespace
}  // namespace kelvo
