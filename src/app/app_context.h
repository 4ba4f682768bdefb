#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/embedded_assets.h"

namespace kelvo {

struct LogicalSize {
    int width = 0;
    int height = 0;
};

// The one window of the program and how it looks when it is created. The page shows it once
// its shell has rendered, so it starts hidden.
struct WindowConfig {
    std::string label = "main";
    std::string page = "index.html";
    std::string title = "Kelvo Search";
    LogicalSize size{800, 600};
    LogicalSize min_size{1280, 720};
    bool visible = false;
    bool maximized = true;
    bool decorations = false;
    bool transparent = true;
    bool resizable = true;
    bool focused = true;
    // Local storage persists from run to run, so the page keeps its preferences.
    bool private_browsing = false;
    bool zoom_hotkeys = false;

    // The configured size is below the minimum; the minimum governs.
    LogicalSize initial_size() const noexcept;
};

struct Identity {
    std::string product_name = "Kelvo Search";
    std::string version = "0.1.0";
    std::string identifier = "com.glacivo.kelvo-search";
    std::string package_name = "kelvo-search";
};

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string package_name;
    std::string authors;
    std::string description;
};

// The local-file protocol: on, for every path ("**"), so previews can load any file.
struct AssetProtocolConfig {
    bool enabled = true;
    std::vector<std::string> scope{"**"};
};

// An operation that the page may ask of the shell beyond the program's own commands,
// named as the page names it: "plugin:<plugin>|<operation>".
struct ShellOperation {
    std::string_view plugin;
    std::string_view operation;
};

// What the page loaded into window "main" may call besides the program's own commands,
// which need no grant. Everything else is refused.
class PermissionGrants {
  public:
    explicit PermissionGrants(std::vector<ShellOperation> allowed) : allowed_(std::move(allowed)) {}
    bool allows(const ShellOperation& op) const noexcept;
    const std::vector<ShellOperation>& allowed() const noexcept { return allowed_; }

  private:
    std::vector<ShellOperation> allowed_;
};

// "plugin:window|show" splits into {"window", "show"}; any other name is not an operation.
std::optional<ShellOperation> parse_shell_operation(std::string_view name) noexcept;

// 32 x 32 pixels, 8-bit RGBA, rows top to bottom.
struct WindowIcon {
    static constexpr int SIDE = 32;
    std::array<std::uint8_t, SIDE * SIDE * 4> rgba{};
};

// Sent with every file of the page, and so in force in the page, its frames and its workers:
// the page's own files; local files through the local-file protocol (read by fetch, shown as
// images) and, for audio and video, by their file URLs; nothing from any network, no frame, no
// plug-in, and no script made from text. Inline script and style stay allowed: the page's start
// script is inline, and no file's contents ever reach the page as markup. WebAssembly may be
// compiled (not `eval` or any other text turned into script): the PDF previews decode JPEG 2000
// and JBIG2 images and manage colours with the PDF library's WebAssembly builds, which are the
// page's own files and ten times faster than their script builds.
inline constexpr std::string_view PAGE_CONTENT_SECURITY_POLICY =
    "default-src 'self'; script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval'; "
    "style-src 'self' 'unsafe-inline'; "
    "img-src 'self' asset: blob: data:; media-src file:; font-src 'self' data:; "
    "connect-src 'self' asset:; worker-src 'self'; frame-src 'none'; object-src 'none'; "
    "base-uri 'none'; form-action 'none'";

struct ApplicationContext {
    Identity identity;
    WindowConfig window;
    std::string_view content_security_policy = PAGE_CONTENT_SECURITY_POLICY;
    AssetProtocolConfig asset_protocol;
    EmbeddedAssets assets;
    WindowIcon icon;
    PackageInfo package;
    PermissionGrants grants{{}};
};

// Assembles the program's fixed description. Every value is a constant; nothing is read from
// outside the program.
ApplicationContext generate_app_context(EmbeddedAssets assets);

// The body of the thread that builds the context at start.
ApplicationContext context_thread_main(EmbeddedAssets assets);

}  // namespace kelvo
