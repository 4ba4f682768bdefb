#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string_view>

namespace kelvo::shell {

inline constexpr const char* ASSET_SCHEME = "asset";

// Whether a web view may read the file a local-file URL path names.
using AssetAccess = std::function<bool(WebKitWebView* requester, std::string_view url_path)>;

// Serves a local file under asset://localhost/<encoded absolute path>, for a preview: real
// statuses, CORS so the program's pages (and no other origin) may fetch, and byte ranges so a
// reader may take part of a file. Only what `access` allows is served, anything else is 403
// before the file is looked for. Files are opened and read off the main thread. (Media elements
// cannot use this scheme: see allow_media_from_local_files.)
void register_asset_scheme(WebKitWebContext* context, AssetAccess access);

}  // namespace kelvo::shell
