/*
 * Checks the page's JSON arguments for showing or moving a file's preview and builds the preview
 * page's address. read_preview_request reads the place through read_preview_place, then path, kind
 * and theme, and returns the error text of the first argument that fails. Each coordinate must be
 * a finite number from 0 to LARGEST_COORDINATE and is rounded to int. preview_page_uri
 * percent-encodes the path into the query alongside kind and theme.
 */
#include "app/preview_request.h"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <cmath>

namespace kelvo {
namespace {

// These are the only accepted kinds and themes, and matching is exact and case-sensitive.
constexpr std::array<std::string_view, 5> KINDS{"image", "text", "pdf", "audio", "video"};
constexpr std::array<std::string_view, 2> THEMES{"light", "dark"};
// Larger than any screen; a number past it is no place in a window.
constexpr double LARGEST_COORDINATE = 100000;

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& names, std::string_view name) {
    for (const auto candidate : names) {
        if (candidate == name) return true;
    }
    return false;
}

std::expected<std::string, std::string> text_argument(const nlohmann::json& args,
                                                      const char* key) {
    const auto found = args.find(key);
    if (found == args.end() || !found->is_string())
        return std::unexpected(fmt::format("The preview needs a text `{}`", key));
    return found->get<std::string>();
}

std::expected<int, std::string> coordinate(const nlohmann::json& args, const char* key) {
    const auto found = args.find(key);
    if (found == args.end() || !found->is_number())
        return std::unexpected(fmt::format("The preview needs a number `{}`", key));
    const double value = found->get<double>();
    if (!std::isfinite(value) || value < 0 || value > LARGEST_COORDINATE)
        return std::unexpected(fmt::format("The preview's `{}` is out of range", key));
    // Rounds half away from zero, so 12.5 becomes 13.
    return static_cast<int>(std::lround(value));
}

// encodeURIComponent's rule: everything but letters, digits and - _ . ! ~ * ' ( ) is escaped,
// byte by byte of its UTF-8.
std::string encode_component(std::string_view text) {
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = std::isalnum(byte) != 0 || std::string_view("-_.!~*'()").find(c) !=
                                                          std::string_view::npos;
        // isalnum may accept bytes above 0x7F in some locales, so the byte check keeps every
        // non-ASCII byte escaped; "é" as C3 A9 becomes %C3%A9.
        if (plain && byte < 0x80) {
            encoded += c;
        } else {
            encoded += fmt::format("%{:02X}", byte);
        }
    }
    return encoded;
}

}  // namespace

std::expected<PreviewPlace, std::string> read_preview_place(const nlohmann::json& args) {
    if (!args.is_object()) return std::unexpected("The preview needs its place");
    PreviewPlace place;
    // Reads the four coordinates in this order and stops at the first failure, so a missing x is
    // reported ahead of a bad height.
    for (auto [key, field] : {std::pair{"x", &place.x}, std::pair{"y", &place.y},
                              std::pair{"width", &place.width}, std::pair{"height", &place.height}}) {
        const auto value = coordinate(args, key);
        if (!value) return std::unexpected(value.error());
        *field = *value;
    }
    return place;
}

std::expected<PreviewRequest, std::string> read_preview_request(const nlohmann::json& args) {
    auto place = read_preview_place(args);
    if (!place) return std::unexpected(place.error());
    auto path = text_argument(args, "path");
    if (!path) return std::unexpected(path.error());
    // Only an absolute path with no NUL byte passes; "a.png" and "" both fail with the same text.
    if (!path->starts_with('/') || path->find('\0') != std::string::npos)
        return std::unexpected("The preview's path must be absolute");
    auto kind = text_argument(args, "kind");
    if (!kind) return std::unexpected(kind.error());
    if (!one_of(KINDS, *kind)) return std::unexpected("The preview's kind is not known");
    auto theme = text_argument(args, "theme");
    if (!theme) return std::unexpected(theme.error());
    if (!one_of(THEMES, *theme)) return std::unexpected("The preview's theme is not known");
    return PreviewRequest{std::move(*path), std::move(*kind), std::move(*theme), *place};
}

std::string preview_page_uri(std::string_view origin, const PreviewRequest& request) {
    // Only the path is encoded, since kind and theme already matched the name lists. "/a b.png"
    // becomes %2Fa%20b.png, because "/" is escaped too.
    return fmt::format("{}/preview?kind={}&path={}&theme={}", origin, request.kind,
                       encode_component(request.path), request.theme);
}

}  // namespace kelvo
