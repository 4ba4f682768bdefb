/*
 * Checks prefer_dark_theme against a table: a portal value of 1 chooses dark and 2 light whatever
 * the toolkit default, while 0 and an unlisted value such as 7 keep the toolkit default.
 */
#include "app/color_scheme.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

TEST(ColorScheme, PortalChoiceWinsAndNoPreferenceKeepsTheToolkitDefault) {
    struct Case {
        std::uint32_t portal;
        bool toolkit_default;
        bool expected;
    };
    for (const auto& c : {Case{1, false, true}, Case{2, true, false}, Case{0, true, true},
                          Case{0, false, false}, Case{7, true, true}}) {
        EXPECT_EQ(prefer_dark_theme(c.portal, c.toolkit_default), c.expected)
            << "portal " << c.portal << ", default " << c.toolkit_default;
    }
}

}  // namespace
}  // namespace kelvo
