/*
 * Turns the path of a local-file URL into an absolute file path. It drops one leading slash,
 * decodes each percent escape into its byte, refuses an empty result or one holding NUL, and then
 * puts a single leading slash back.
 */
#include "app/asset_path.h"

#include "platform/text.h"

namespace kelvo {

namespace {

// The value of one hex digit in either case, or -1 for any other character, which the caller takes
// as a malformed escape.
int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::expected<std::string, std::string> asset_path_from_url_path(std::string_view url_path) {
    if (url_path.starts_with('/')) url_path.remove_prefix(1);
    std::string path;
    path.reserve(url_path.size() + 1);
    for (std::size_t i = 0; i < url_path.size(); ++i) {
        if (url_path[i] != '%') {
            path.push_back(url_path[i]);
            continue;
        }
        // An escape needs two characters after the '%'. For "a%2Fb", hi is 2 and lo is 15, giving
        // byte 47 ('/'), and i then skips both digits; a trailing "%4" fails here.
        const int hi = i + 2 < url_path.size() ? hex_value(url_path[i + 1]) : -1;
        const int lo = hi >= 0 ? hex_value(url_path[i + 2]) : -1;
        if (lo < 0) return std::unexpected("Malformed escape in file URL");
        path.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    if (path.empty()) return std::unexpected("No file named");
    // NUL is tested on the decoded text, since "%00" only becomes a NUL byte during decoding.
    if (platform::has_nul(path)) return std::unexpected("File path holds a NUL character");
    // The first slash was removed before decoding, so "/%2Fhome" and "/home" both end as "/home".
    if (!path.starts_with('/')) path.insert(path.begin(), '/');
    return path;
}

}  // namespace kelvo
