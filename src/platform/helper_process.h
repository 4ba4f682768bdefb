#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace kelvo::platform {

// A program of our own that reads a file the page asked about, run as a process of its own so
// that whatever the file makes it do (take all memory, loop, crash) ends with it and never
// reaches this process. The helper limits itself (helper_limits.h); the caller bounds the time
// it may take and the output it may give.
struct HelperCall {
    // The program's absolute path, and its arguments after its name.
    std::string program;
    std::vector<std::string> arguments;
    // The descriptor the helper reads as its standard input (the file it is about).
    int input = -1;
    // More standard output than this ends the helper.
    std::size_t max_output = 0;
    std::chrono::milliseconds time_limit{0};
    // Asked while the helper runs: true when nobody wants its answer any more, which ends it.
    std::function<bool()> abandoned;
};

// The exit codes of a helper that gives no answer: it could not do its work at all (the library
// it needs is missing, say), or the file it was given cannot be read as it was asked to.
inline constexpr int HELPER_BROKEN = 1;
inline constexpr int HELPER_UNREADABLE_INPUT = 2;

// How a helper that gave no answer ended.
struct HelperNotStarted {
    int error;
};
// It exited with a code other than 0.
struct HelperExited {
    int code;
};
// A signal ended it: one of its own limits (memory, processor time), or a crash.
struct HelperKilled {
    int signal;
};
struct HelperTimedOut {};
struct HelperOutputTooLarge {};
struct HelperAbandoned {};
using HelperFailure = std::variant<HelperNotStarted, HelperExited, HelperKilled, HelperTimedOut,
                                   HelperOutputTooLarge, HelperAbandoned>;

// Runs the helper and answers its standard output once it has exited with 0. Any other end
// answers why; a helper still running then is killed with everything it started. It is always
// reaped before this returns. Its standard error is this process's.
std::expected<std::string, HelperFailure> run_helper(const HelperCall& call);

}  // namespace kelvo::platform
