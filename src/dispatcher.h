#pragma once

#include <string_view>
#include <vector>

#include "commands/call.h"

namespace kelvo {

// Runs or starts the named command. Returns false, without answering, for an unknown name:
// the shell then rejects the call with "Command NAME not found".
bool invoke_handler(InvokeCall call);

// The names `invoke_handler` answers, in the order of its table.
std::vector<std::string_view> command_names();

}  // namespace kelvo
