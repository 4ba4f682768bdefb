#pragma once

#include <webkit2/webkit2.h>

namespace kelvo::shell {

// Keeps the window on the program's own pages: no navigation elsewhere (a dropped file does
// not replace the page), no document in a frame, no new windows, no browser context menu.
void guard_navigation(WebKitWebView* view);

}  // namespace kelvo::shell
