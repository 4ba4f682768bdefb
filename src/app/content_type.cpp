/*
 * Maps a path's extension to a media type by a case-insensitive linear search of a fixed table of
 * 30 lowercase extensions, falling back to "application/octet-stream".
 */
#include "app/content_type.h"

#include <array>
#include <utility>

#include "platform/text.h"

namespace kelvo {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 30> TYPES{{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"txt", "text/plain; charset=utf-8"},
    {"wasm", "application/wasm"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"bmp", "image/bmp"},
    {"ico", "image/x-icon"},
    {"svg", "image/svg+xml"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"pdf", "application/pdf"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"ogg", "audio/ogg"},
    {"m4a", "audio/mp4"},
    {"flac", "audio/flac"},
    {"mp4", "video/mp4"},
    {"m4v", "video/mp4"},
    {"webm", "video/webm"},
    {"ogv", "video/ogg"},
    {"mov", "video/quicktime"},
}};

}  // namespace

std::string_view content_type_for_path(std::string_view path) noexcept {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name, so "/a.b/readme" has no extension and
    // gets the fallback.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return "application/octet-stream";
    }
    const auto ext = path.substr(dot + 1);
    // The longest extension in the table ("woff2") has five characters, and the lowered copy holds
    // five; "/x.JPEG" lowers to "jpeg" and matches.
    if (ext.size() > 5) return "application/octet-stream";
    char lower[5];
    for (std::size_t i = 0; i < ext.size(); ++i) lower[i] = platform::ascii_lower(ext[i]);
    const std::string_view key(lower, ext.size());
    // An empty extension, as in "notes.", matches no entry and reaches the fallback.
    for (const auto& [e, type] : TYPES) {
        if (e == key) return type;
    }
    return "application/octet-stream";
}

}  // namespace kelvo
