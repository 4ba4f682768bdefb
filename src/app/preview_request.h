#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kelvo {

// The event a preview's page started ahead of any preview waits for, once the program has given
// it the address it would have been loaded at.
inline constexpr std::string_view PREVIEW_HANDED_OVER = "kelvo-preview-handed-over";

// Where a file's preview is shown: a rectangle of the page's viewport, in CSS pixels.
struct PreviewPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PreviewPlace&, const PreviewPlace&) = default;
};

// What the page asks to preview: one local file, as one kind of content, in one theme.
struct PreviewRequest {
    std::string path;
    std::string kind;
    std::string theme;
    PreviewPlace place;
};

// The arguments of "plugin:preview|open": `path` (absolute), `kind` (image, text, pdf, audio or
// video), `theme` (light or dark) and the place's `x`, `y`, `width` and `height`. Fails with the
// error text the page is answered.
std::expected<PreviewRequest, std::string> read_preview_request(const nlohmann::json& args);

// The arguments of "plugin:preview|place".
std::expected<PreviewPlace, std::string> read_preview_place(const nlohmann::json& args);

// The address of the preview's own page, with the request's kind, path and theme in its query.
std::string preview_page_uri(std::string_view origin, const PreviewRequest& request);

}  // namespace kelvo
