#pragma once

#include <string>
#include <string_view>

namespace kelvo::shell {

// The name of the script message handler through which the page posts its calls.
inline constexpr std::string_view MESSAGE_HANDLER = "kelvo";
// The page's function that takes a batch of channel messages.
inline constexpr std::string_view DELIVER_FUNCTION = "__KELVO_CHANNELS__";

// The script injected at document start into the top frame of the program's own pages: it
// defines window.__KELVO_BRIDGE__ and holds the bridge key, which nothing else in the page can
// read.
std::string bridge_script(std::string_view bridge_key);

}  // namespace kelvo::shell
