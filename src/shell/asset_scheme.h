#pragma once

#include <webkit2/webkit2.h>

namespace kelvo::shell {

inline constexpr const char* ASSET_SCHEME = "asset";

// Serves any local file under asset://localhost/<encoded absolute path>, for the page's
// previews: real statuses, CORS so the page may fetch, and byte ranges so media can seek.
// Files are opened and read off the main thread.
void register_asset_scheme(WebKitWebContext* context);

}  // namespace kelvo::shell
