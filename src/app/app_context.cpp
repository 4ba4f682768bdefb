/*
 * Builds the program's fixed application context: it parses the identity's version text into
 * numbers, draws the window icon pixel by pixel, and lists the shell operations the page is
 * granted. parse_shell_operation splits a name from the page into a plugin and an operation, and
 * PermissionGrants::allows compares that pair by exact text against the granted list.
 * ShellOperation holds string_views, so the granted entries point at string literals, while a
 * parsed name's views point into the caller's text.
 */
#include "app/app_context.h"

#include <algorithm>
#include <charconv>

namespace kelvo {

namespace {

// Reads up to three dot-separated numbers, and parts it cannot read stay zero: "0.1.0" gives 0, 1,
// 0. A failed from_chars leaves p where it was, so "1.x.3" gives 1, 0, 0.
SemanticVersion parse_version(std::string_view text) {
    SemanticVersion v;
    std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (auto* part : parts) {
        p = std::from_chars(p, end, *part).ptr;
        if (p != end && *p == '.') ++p;
    }
    return v;
}

std::vector<ShellOperation> granted_operations() {
    return {
        // The six window operations the page's own code uses, and two read-only ones.
        {"window", "show"},
        {"window", "minimize"},
        {"window", "toggle_maximize"},
        {"window", "close"},
        {"window", "start_dragging"},
        {"window", "set_content_protected"},
        {"window", "is_visible"},
        {"window", "is_maximized"},
        // The native dialogs.
        {"dialog", "open"},
        {"dialog", "save"},
        {"dialog", "message"},
        {"dialog", "confirm"},
        {"dialog", "ask"},
        // A file's preview, shown by a web view of its own over the page's dialog.
        {"preview", "open"},
        {"preview", "place"},
        {"preview", "close"},
        {"preview", "focus"},
    };
}

// A magnifying glass on a rounded dark tile: drawn, not stored, since any 32 x 32 icon serves.
WindowIcon draw_icon() {
    // Pixels the loop skips keep the zero-filled rgba, so they are fully transparent.
    WindowIcon icon;
    constexpr int S = WindowIcon::SIDE;
    for (int y = 0; y < S; ++y) {
        for (int x = 0; x < S; ++x) {
            auto* px = &icon.rgba[static_cast<std::size_t>((y * S + x) * 4)];
            // Clamping to [4, 27] finds the nearest point of the inner square. Testing squared
            // distance against 16 rounds each corner with radius 4: (0,0) is 32 from (4,4) and
            // stays transparent.
            const int cx = std::clamp(x, 4, S - 5);
            const int cy = std::clamp(y, 4, S - 5);
            const bool inside_tile = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 16;
            if (!inside_tile) continue;
            px[0] = 0x1e, px[1] = 0x2a, px[2] = 0x3a, px[3] = 0xff;
            const int dx = x - 13, dy = y - 13;
            const int d2 = dx * dx + dy * dy;
            // The ring covers squared distances 25 to 56 from (13,13), a band from radius 5 to
            // about 7.5.
            const bool ring = d2 >= 25 && d2 <= 56;
            // A diagonal stroke three pixels wide, from (17,17) to (26,26), beyond the ring's
            // lower right.
            const bool handle = x >= 17 && y >= 17 && x <= 26 && y <= 26 && std::abs(x - y) <= 1;
            if (ring || handle) px[0] = 0x7c, px[1] = 0xc4, px[2] = 0xff;
        }
    }
    return icon;
}

}  // namespace

// Each dimension is raised separately: the defaults 800 x 600 with minimum 1280 x 720 give 1280 x
// 720.
LogicalSize WindowConfig::initial_size() const noexcept {
    return {std::max(size.width, min_size.width), std::max(size.height, min_size.height)};
}

bool PermissionGrants::allows(const ShellOperation& op) const noexcept {
    // A linear scan that needs both plugin and operation to match exactly.
    return std::any_of(allowed_.begin(), allowed_.end(), [&](const ShellOperation& a) {
        return a.plugin == op.plugin && a.operation == op.operation;
    });
}

std::optional<ShellOperation> parse_shell_operation(std::string_view name) noexcept {
    constexpr std::string_view PREFIX = "plugin:";
    if (!name.starts_with(PREFIX)) return std::nullopt;
    name.remove_prefix(PREFIX.size());
    const auto bar = name.find('|');
    // "plugin:window" with no bar yields the plugin "window" and an empty operation, which matches
    // no granted entry. The views point into name, so they last only as long as the caller's
    // string.
    if (bar == std::string_view::npos) return ShellOperation{name, {}};
    return ShellOperation{name.substr(0, bar), name.substr(bar + 1)};
}

ApplicationContext generate_app_context(EmbeddedAssets assets) {
    ApplicationContext ctx;
    ctx.assets = assets;
    ctx.icon = draw_icon();
    ctx.package = PackageInfo{
        .name = ctx.identity.product_name,
        .version = parse_version(ctx.identity.version),
        .package_name = ctx.identity.package_name,
        .authors = "Glacivo",
        .description = "Finds files and folders on the local drives by filters",
    };
    ctx.grants = PermissionGrants(granted_operations());
    return ctx;
}

ApplicationContext context_thread_main(EmbeddedAssets assets) {
    return generate_app_context(assets);
}

}  // namespace kelvo
