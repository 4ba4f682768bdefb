#include "app_context.h"

#include <gtest/gtest.h>

#include "context_thread.h"

namespace kelvo {
namespace {

TEST(AppContext, WindowStartsHiddenMaximizedFramelessAndNeverBelowTheMinimum) {
    const auto ctx = generate_app_context({});
    EXPECT_EQ(ctx.window.label, "main");
    EXPECT_EQ(ctx.window.title, "Kelvo Search");
    EXPECT_FALSE(ctx.window.visible);
    EXPECT_TRUE(ctx.window.maximized);
    EXPECT_FALSE(ctx.window.decorations);
    EXPECT_TRUE(ctx.window.transparent);
    EXPECT_FALSE(ctx.window.private_browsing);
    const auto size = ctx.window.initial_size();
    EXPECT_EQ(size.width, 1280);
    EXPECT_EQ(size.height, 720);
}

TEST(AppContext, IdentityAndPackageVersion) {
    const auto ctx = generate_app_context({});
    EXPECT_EQ(ctx.identity.identifier, "com.glacivo.kelvo-search");
    EXPECT_EQ(ctx.package.name, "Kelvo Search");
    EXPECT_EQ(ctx.package.package_name, "kelvo-search");
    EXPECT_EQ(ctx.package.version.major, 0u);
    EXPECT_EQ(ctx.package.version.minor, 1u);
    EXPECT_EQ(ctx.package.version.patch, 0u);
    EXPECT_EQ(ctx.asset_protocol.scope, std::vector<std::string>{"**"});
    // The icon is opaque somewhere and transparent in its rounded corners.
    EXPECT_EQ(ctx.icon.rgba[3], 0);
    EXPECT_EQ(ctx.icon.rgba[(16 * 32 + 16) * 4 + 3], 0xff);
}

TEST(AppContext, BuiltOnItsOwnThreadWithTheFileSet) {
    constexpr EmbeddedAsset entries[] = {{"/index.html", {"x", 1}, 1}};
    const auto ctx = build_context_on_thread(EmbeddedAssets{entries});
    ASSERT_TRUE(ctx.has_value()) << ctx.error();
    EXPECT_EQ(ctx->assets.entries().size(), 1u);
    EXPECT_NE(ctx->assets.find("/index.html"), nullptr);
}

}  // namespace
}  // namespace kelvo
