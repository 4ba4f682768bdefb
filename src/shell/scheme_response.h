#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "app/asset_file.h"

namespace kelvo::shell {

// Finishes a request of one of the program's schemes with a real HTTP status and headers.
// The stream is taken over; `length` is its size in bytes.
void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                    GInputStream* body, gint64 length, const HeaderList& headers);

// The same with a body held in memory.
void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                    std::string body, const HeaderList& headers);

}  // namespace kelvo::shell
