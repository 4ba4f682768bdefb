#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace kelvo {

// One file of the page, as the build embeds it: its URL path ("/index.html") and the whole
// file compressed as one Brotli stream.
struct EmbeddedAsset {
    std::string_view path;
    std::string_view compressed;
    std::size_t size = 0;  // uncompressed, so a request decompresses into one exact buffer
};

// The page's files, read-only and fixed at build time. Entries are sorted by path (byte order),
// which the build tool guarantees, so a lookup is one binary search and an exact comparison.
class EmbeddedAssets {
  public:
    constexpr EmbeddedAssets() = default;
    constexpr explicit EmbeddedAssets(std::span<const EmbeddedAsset> sorted_entries)
        : entries_(sorted_entries) {}

    // The entry whose path equals `path` exactly (case-sensitive, leading "/" included).
    const EmbeddedAsset* find(std::string_view path) const noexcept;

    // The file's bytes, decompressed afresh; nothing is cached.
    std::expected<std::string, std::string> load(const EmbeddedAsset& asset) const;

    std::span<const EmbeddedAsset> entries() const noexcept { return entries_; }

  private:
    std::span<const EmbeddedAsset> entries_;
};

// The page a file's preview is shown in, by a web view of its own.
inline constexpr std::string_view PREVIEW_PAGE_PATH = "/preview";

// The URL path of the page's own scheme that names an entry: "/" is the start page, and
// PREVIEW_PAGE_PATH the preview's page.
std::string_view page_path_for(std::string_view url_path) noexcept;

// The page build as generated into the program by tools/embed-assets. Only the program's
// executables link the generated table; the back-end library and its tests do not.
extern const EmbeddedAssets EMBEDDED_ASSETS;

}  // namespace kelvo
