#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "app/embedded_assets.h"

namespace kelvo::shell {

inline constexpr const char* PAGE_SCHEME = "kelvo";
// Where the program's own pages live.
inline constexpr std::string_view PAGE_ORIGIN = "kelvo://localhost";

// Whether `uri` lies under `origin` ("scheme://host"): the origin itself or a path below it,
// never a longer host that merely starts the same.
bool is_under_origin(std::string_view uri, std::string_view origin) noexcept;

inline bool is_own_page(std::string_view uri) noexcept {
    return is_under_origin(uri, PAGE_ORIGIN);
}

// Serves the page's embedded files under kelvo://localhost/, decompressed per request.
void register_page_scheme(WebKitWebContext* context, const EmbeddedAssets& assets);

}  // namespace kelvo::shell
