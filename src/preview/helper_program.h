#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// A helper program: its name (for its error output), its limits, what it loads of the system
// before it is shut in with its input, and its work on that input.
struct HelperProgram {
    std::string_view name;
    platform::HelperLimits limits;
    // Reads what its libraries read of the system once (their plugin or font tables, which may
    // live in the user's caches), so that once shut in it needs no more than the system's own
    // files. Fails with the reason.
    std::function<std::expected<void, std::string>()> prepare;
    // What it may open besides the system's files once shut in: its input by name, for a
    // library that reads a file by name only (a descriptor's name in /proc/self/fd stands for
    // the file it is open on, not for a path).
    std::vector<std::string> also_readable;
    std::function<HelperAnswer()> work;
};

// The whole of a helper program's main: it limits itself, prepares, shuts itself in with its
// input (platform/helper_confinement.h), does its work, and writes the answer to standard output,
// or the reason for none to standard error after its name. Answers the exit code. A helper that
// cannot be shut in does no work.
int run_helper_program(const HelperProgram& program);

}  // namespace kelvo::preview
