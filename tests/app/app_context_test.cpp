/*
 * Tests the application context: the window's starting size against its minimum, the identity told
 * to automation against the package data, the icon's alpha at corners and centre, and a context
 * built on its own thread from embedded assets. Each test builds its own context, so none shares
 * state.
 */
#include "app/app_context.h"

#include <gtest/gtest.h>

#include "app/bridge_call.h"
#include "app/build_app_context.h"

namespace kelvo {
namespace {

TEST(AppContext, TheWindowOpensAtItsSizeButNeverBelowTheMinimum) {
    struct Case {
        LogicalSize configured;
        LogicalSize expected;
    };
    // Each dimension rises to the minimum on its own: 1600x600 keeps its width and takes the
    // height 720.
    const Case cases[] = {
        {{800, 600}, {1280, 720}},
        {{1920, 1080}, {1920, 1080}},
        {{1600, 600}, {1600, 720}},
        {{1000, 900}, {1280, 900}},
    };
    for (const auto& c : cases) {
        WindowConfig window;
        window.size = c.configured;
        window.min_size = {1280, 720};
        const auto size = window.initial_size();
        EXPECT_EQ(size.width, c.expected.width) << c.configured.width << "x" << c.configured.height;
        EXPECT_EQ(size.height, c.expected.height)
            << c.configured.width << "x" << c.configured.height;
    }
}

TEST(AppContext, AutomationIsToldTheProgramsOwnNameAndVersion) {
    const auto ctx = generate_app_context({});
    const auto& v = ctx.package.version;
    EXPECT_EQ(
        std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch),
        ctx.identity.version);
    EXPECT_EQ(ctx.package.name, ctx.identity.product_name);
    EXPECT_EQ(ctx.package.package_name, ctx.identity.package_name);
}

TEST(AppContext, TheIconIsOpaqueInsideAndTransparentInItsCorners) {
    const auto ctx = generate_app_context({});
    constexpr int side = WindowIcon::SIDE;
    // Pixels are four RGBA bytes in rows of SIDE, so the alpha of (x, y) sits at (y * side + x) *
    // 4 + 3.
    const auto alpha = [&](int x, int y) { return ctx.icon.rgba[(y * side + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(side - 1, side - 1), 0);
    EXPECT_EQ(alpha(side / 2, side / 2), 0xff);
}

TEST(AppContext, BuiltOnItsOwnThreadWithWhatTheShellNeedsToStart) {
    // A single asset at "/index.html"; the root page's path from page_path_for("/") is expected to
    // find it.
    constexpr EmbeddedAsset entries[] = {{"/index.html", {"x", 1}, 1}};
    const auto ctx = build_context_on_thread(EmbeddedAssets{entries});
    ASSERT_TRUE(ctx.has_value()) << ctx.error();
    EXPECT_NE(ctx->assets.find(page_path_for("/")), nullptr);
    EXPECT_TRUE(std::holds_alternative<ToOperation>(route_call("plugin:window|show", ctx->grants)));
}

}  // namespace
}  // namespace kelvo
