#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace kelvo::shell {

// The web context the page runs in: its local storage in a fixed folder per user (named by
// `identifier`), so preferences survive restarts; a network with no route out; and a memory
// limit past which its process is ended.
WebKitWebContext* make_web_context(const std::string& identifier);

}  // namespace kelvo::shell
