#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "platform/helper_limits.h"

namespace kelvo::preview {

// Why a helper program gives no answer, and the exit code that tells the window
// (platform/helper_process.h).
struct HelperRefusal {
    int exit_code;
    std::string reason;
};

// A helper program's answer, for its standard output.
using HelperAnswer = std::expected<std::string, HelperRefusal>;

// The whole of a helper program's main: it limits itself, does its work, and writes the answer
// to standard output, or the reason for none to standard error after its `name`. Answers the
// exit code.
int run_helper_program(std::string_view name, const platform::HelperLimits& limits,
                       const std::function<HelperAnswer()>& work);

}  // namespace kelvo::preview
