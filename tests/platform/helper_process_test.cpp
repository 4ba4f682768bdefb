/*
 * Tests `run_helper`, which runs a program and answers its standard output or one `HelperFailure`
 * alternative. The call carries the arguments, an optional input descriptor, an output cap, a time
 * limit and an `abandoned` callback. `shell` builds /bin/sh -c calls with no input (-1), a 1 MiB
 * cap and a default limit of 20 s. The tests check that a helper inherits only descriptors 0-2,
 * that processes it started end with it, that each failure kind is reported with every child
 * reaped, and, in forked children, that `limit_this_helper` enforces its processor and memory
 * limits.
 */
#include "platform/helper_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/helper_limits.h"
#include "platform/read_file.h"
#include "support/temp_tree.h"

namespace kelvo::platform {
namespace {

using namespace std::chrono_literals;

HelperCall shell(std::string script, std::chrono::milliseconds time_limit = 20s) {
    return {.program = "/bin/sh",
            .arguments = {"-c", std::move(script)},
            .input = -1,
            .max_output = 1024 * 1024,
            .time_limit = time_limit,
            .abandoned = {}};
}

TEST(HelperProcess, ReadsItsInputAndAnswersItsOutput) {
    test::TempTree tree;
    const auto file = open_regular_file(tree.file("input.txt", "the file's contents"));
    ASSERT_TRUE(file.has_value());
    HelperCall call = shell("cat; echo ' and more'");
    // The file's descriptor becomes the script's standard input, so `cat` copies the file's
    // contents ahead of the echo.
    call.input = file->get();
    EXPECT_EQ(run_helper(call).value(), "the file's contents and more\n");
    // Without an input of its own it reads nothing.
    EXPECT_EQ(run_helper(shell("cat")).value(), "");
}

// Whether the process runs (a zombie has ended).
bool is_running(pid_t pid) {
    const auto stat = read_regular_file("/proc/" + std::to_string(pid) + "/stat");
    // The state field follows the command name's closing parenthesis, found with `rfind` because
    // the name may itself contain ')'. A zombie ("Z") counts as ended, and so does a process whose
    // stat file cannot be read.
    return stat && stat->substr(stat->rfind(')') + 2, 1) != "Z";
}

TEST(HelperProcess, GetsNoDescriptorOfItsCallerButItsInputOutputAndErrors) {
    // Opened as a library of the window might, to be inherited.
    const int inherited = ::open("/dev/null", O_RDONLY);
    // At 3 or above, the descriptor is not one of the standard three. It is opened without
    // O_CLOEXEC, so an exec would pass it on unless `run_helper` keeps it out. The script prints
    // each of 0, 1, 2 and this number that exists in the helper.
    ASSERT_GE(inherited, 3);
    const std::string fd = std::to_string(inherited);
    EXPECT_EQ(run_helper(shell("for n in 0 1 2 " + fd + "; do if [ -e /proc/self/fd/$n ]; then echo $n; fi; done"))
                  .value(),
              "0\n1\n2\n");
    ::close(inherited);
}

TEST(HelperProcess, WhatAHelperStartedEndsWithIt) {
    test::TempTree tree;
    const std::string pid_file = tree.path("child.pid");
    // Time enough for the shell to start its child and note it, on a machine whose every
    // processor is busy; the helper is ended at its limit, with the child still sleeping.
    const auto result = run_helper(shell("sleep 30 & echo $! > " + pid_file + "; wait", 3s));
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(std::holds_alternative<HelperTimedOut>(result.error()));
    const pid_t child = std::stoi(read_regular_file(pid_file).value());
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (is_running(child) && std::chrono::steady_clock::now() < deadline) usleep(10'000);
    EXPECT_FALSE(is_running(child));
}

TEST(HelperProcess, EveryOtherEndIsReportedAndNothingIsLeftRunning) {
    struct Case {
        const char* name;
        HelperCall call;
        HelperFailure expected;
    };
    // The `abandoned` callback always answers true, so the sleeping helper is given up on.
    const auto never_wanted = [] { return true; };
    HelperCall abandoned = shell("sleep 30");
    abandoned.abandoned = never_wanted;
    HelperCall flood = shell("while :; do echo 0123456789abcdef; done");
    // The script writes without end, so the 4096-byte cap is what ends it.
    flood.max_output = 4096;
    const Case cases[] = {
        {"exit code", shell("echo partial; exit 2"), HelperExited{2}},
        {"its own limit", shell("kill -XCPU $$"), HelperKilled{SIGXCPU}},
        {"time limit", shell("sleep 30", 300ms), HelperTimedOut{}},
        // Its output closed, it runs on: the time limit still ends it.
        {"time limit after its output", shell("exec >&-; sleep 30", 300ms), HelperTimedOut{}},
        {"output", flood, HelperOutputTooLarge{}},
        {"abandoned", abandoned, HelperAbandoned{}},
        {"missing program",
         HelperCall{.program = "/nonexistent/helper",
                    .arguments = {},
                    .input = -1,
                    .max_output = 0,
                    .time_limit = 20s,
                    .abandoned = {}},
         HelperNotStarted{ENOENT}},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = run_helper(c.call);
        ASSERT_FALSE(result.has_value()) << c.name;
        // The alternatives are compared by index, and only exit codes and signals are compared by
        // value.
        EXPECT_EQ(result.error().index(), c.expected.index()) << c.name;
        if (const auto* exited = std::get_if<HelperExited>(&result.error())) {
            EXPECT_EQ(exited->code, std::get<HelperExited>(c.expected).code) << c.name;
        }
        if (const auto* killed = std::get_if<HelperKilled>(&result.error())) {
            EXPECT_EQ(killed->signal, std::get<HelperKilled>(c.expected).signal) << c.name;
        }
        // Each case must end well within 15 s, which is far shorter than the 30 s sleeps, so those
        // helpers were stopped rather than waited out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 15s) << c.name;
    }
    // Every helper and everything it started was reaped: this process has no child left.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// Runs `body` in a child process and answers its wait status.
template <typename Body>
int status_of_child(Body body) {
    // If `body` returns, the child exits with 0. The bodies below use exit code 3 to report that
    // the limits could not be set.
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST(HelperLimits, ProcessorTimeEndsTheHelper) {
    const int status = status_of_child([] {
        // The busy loop increments a volatile counter so that it is not optimised away. After one
        // second of processor time, it must be killed by SIGXCPU.
        if (!limit_this_helper({.memory_bytes = 1ull << 30, .processor_seconds = 1})) ::_exit(3);
        volatile unsigned long spins = 0;
        for (;;) spins = spins + 1;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXCPU);
}

TEST(HelperLimits, AnAllocationPastTheMemoryLimitFails) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
    const int status = status_of_child([] {
        // Under a 64 MiB limit, a 16 MiB allocation must succeed and a 256 MiB one must fail. Only
        // that pair of results gives exit code 0, and any other gives 4.
        if (!limit_this_helper({.memory_bytes = 64ull << 20, .processor_seconds = 10})) ::_exit(3);
        void* small = std::malloc(16ull << 20);
        void* large = std::malloc(256ull << 20);
        ::_exit(small != nullptr && large == nullptr ? 0 : 4);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kelvo::platform
