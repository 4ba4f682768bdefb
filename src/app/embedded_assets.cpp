/*
 * Looks up embedded files by path and decompresses them with Brotli. find is a binary search, so
 * entries_ must be sorted by path in the same ordering, and load decodes into a buffer of the
 * recorded size.
 */
#include "app/embedded_assets.h"

#include <brotli/decode.h>

#include <algorithm>

namespace kelvo {

const EmbeddedAsset* EmbeddedAssets::find(std::string_view path) const noexcept {
    const auto it = std::lower_bound(
        entries_.begin(), entries_.end(), path,
        [](const EmbeddedAsset& entry, std::string_view key) { return entry.path < key; });
    if (it == entries_.end() || it->path != path) return nullptr;
    return &*it;
}

std::expected<std::string, std::string> EmbeddedAssets::load(const EmbeddedAsset& asset) const {
    std::string out(asset.size, '\0');
    std::size_t decoded = out.size();
    const auto status = BrotliDecoderDecompress(
        asset.compressed.size(), reinterpret_cast<const std::uint8_t*>(asset.compressed.data()),
        &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
    // A decode that yields fewer bytes than recorded counts as corrupt too.
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) {
        return std::unexpected("Embedded file " + std::string(asset.path) + " is corrupt");
    }
    return out;
}

// The root and the preview URL map to their HTML files; any other path is looked up as it stands.
std::string_view page_path_for(std::string_view url_path) noexcept {
    if (url_path == "/") return "/index.html";
    if (url_path == PREVIEW_PAGE_PATH) return "/preview.html";
    return url_path;
}

}  // namespace kelvo
