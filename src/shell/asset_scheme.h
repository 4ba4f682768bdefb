#pragma once

#include <webkit2/webkit2.h>

namespace kelvo::shell {

inline constexpr const char* ASSET_SCHEME = "asset";

// Serves any local file under asset://localhost/<encoded absolute path>, for the page's
// previews: real statuses, CORS so the page (and no other origin) may fetch, and byte ranges so
// it may take part of a file. Files are opened and read off the main thread. (Media elements
// cannot use this scheme: see allow_media_from_local_files.)
void register_asset_scheme(WebKitWebContext* context);

}  // namespace kelvo::shell
