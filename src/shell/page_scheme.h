#pragma once

#include <webkit2/webkit2.h>

#include "embedded_assets.h"

namespace kelvo::shell {

inline constexpr const char* PAGE_SCHEME = "kelvo";

// Serves the page's embedded files under kelvo://localhost/, decompressed per request.
void register_page_scheme(WebKitWebContext* context, const EmbeddedAssets& assets);

}  // namespace kelvo::shell
