#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "app/app_context.h"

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

// Serves the page's embedded files under kelvo://localhost/, decompressed per request, each with
// the context's content security policy. The context outlives the web context.
void register_page_scheme(WebKitWebContext* context, const ApplicationContext& app);

// Lets the page's audio and video elements play local files by their file:// URLs: the web
// view's media engine reads only file, http(s), blob and data URLs, never a scheme of the
// program's own, and a file URL lets it stream and seek the file itself. Only the program's own
// page may embed a file URL; no script may read one, and no frame may show one.
void allow_media_from_local_files(WebKitWebContext* context, WebKitSettings* settings);

}  // namespace kelvo::shell
