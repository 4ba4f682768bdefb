#include "platform/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <thread>
#include <utility>

#include "platform/text.h"
#include "platform/unique_fd.h"

extern char** environ;

namespace kelvo::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How often a running helper is asked whether anyone still wants its answer.
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(20);

// Owns the spawn attributes and file actions for the one call that needs them.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        ::posix_spawnattr_init(&attributes);
        ::posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Starts the helper reading `input` and writing into `output`, in a process group of its own so
// that it is ended together with anything it starts. It gets an empty signal mask and the default
// actions of the signals its limits and a closed pipe send, whatever this process does with them.
std::expected<pid_t, int> spawn_helper(const HelperCall& call, int output) {
    if (has_nul(call.program)) return std::unexpected(EINVAL);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(call.program.c_str()));
    for (const std::string& argument : call.arguments) {
        if (has_nul(argument)) return std::unexpected(EINVAL);
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    SpawnSetup setup;
    sigset_t none;
    ::sigemptyset(&none);
    sigset_t defaults;
    ::sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGXCPU, SIGXFSZ}) ::sigaddset(&defaults, signal);
    ::posix_spawnattr_setsigmask(&setup.attributes, &none);
    ::posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    ::posix_spawnattr_setpgroup(&setup.attributes, 0);
    ::posix_spawnattr_setflags(
        &setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    // Its input and output, and no other descriptor of this process (the window's and its
    // libraries' included) but the error stream.
    const int input_rc =
        call.input >= 0
            ? ::posix_spawn_file_actions_adddup2(&setup.actions, call.input, STDIN_FILENO)
            : ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null",
                                                 O_RDONLY, 0);
    for (const int rc :
         {input_rc, ::posix_spawn_file_actions_adddup2(&setup.actions, output, STDOUT_FILENO),
          ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1)}) {
        if (rc != 0) return std::unexpected(rc);
    }
    pid_t pid = 0;
    const int rc =
        ::posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    if (rc != 0) return std::unexpected(rc);
    return pid;
}

// Whether the helper has exited, without reaping it: until it is reaped its process id, and
// with it its group's, cannot name another process.
bool has_exited(pid_t pid) {
    siginfo_t info{};
    const int rc = retry_eintr([&] {
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    });
    return rc == 0 && info.si_pid == pid;
}

// Ends whatever of the helper's group still runs, then reaps the helper; its wait status.
int end_and_reap(pid_t pid) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    int status = 0;
    retry_eintr([&] { return ::waitpid(pid, &status, 0); });
    return status;
}

// The helper, from its start to its reaping: every way out reaps it.
class RunningHelper {
  public:
    explicit RunningHelper(pid_t pid) : pid_(pid) {}
    RunningHelper(const RunningHelper&) = delete;
    RunningHelper& operator=(const RunningHelper&) = delete;
    ~RunningHelper() {
        if (pid_ > 0) end_and_reap(pid_);
    }
    pid_t pid() const { return pid_; }
    // Ends what is left of its group and reaps it; its wait status.
    int finish() { return end_and_reap(std::exchange(pid_, 0)); }

  private:
    pid_t pid_;
};

// Why the helper may run no longer, if it may not.
std::optional<HelperFailure> overdue(const HelperCall& call, Clock::time_point deadline) {
    if (call.abandoned && call.abandoned()) return HelperAbandoned{};
    if (Clock::now() >= deadline) return HelperTimedOut{};
    return std::nullopt;
}

// Reads the helper's output until it closes it; fails when it must be ended first.
std::expected<std::string, HelperFailure> read_output(const HelperCall& call, int output,
                                                      Clock::time_point deadline) {
    std::string collected;
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        if (auto failure = overdue(call, deadline)) return std::unexpected(*failure);
        pollfd ready{output, POLLIN, 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const auto wait = std::clamp(left, std::chrono::milliseconds(0), POLL_INTERVAL);
        if (retry_eintr([&] { return ::poll(&ready, 1, static_cast<int>(wait.count())); }) <= 0)
            continue;
        const ssize_t n = retry_eintr([&] { return ::read(output, buffer.data(), buffer.size()); });
        // Closed (or unreadable, which only a closed pipe makes it): how it exits tells the rest.
        if (n <= 0) return collected;
        if (collected.size() + static_cast<std::size_t>(n) > call.max_output)
            return std::unexpected(HelperOutputTooLarge{});
        collected.append(buffer.data(), static_cast<std::size_t>(n));
    }
}

// Waits for the helper that closed its output to exit.
std::optional<HelperFailure> wait_for_exit(const HelperCall& call, pid_t pid,
                                           Clock::time_point deadline) {
    while (!has_exited(pid)) {
        if (auto failure = overdue(call, deadline)) return failure;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

}  // namespace

std::expected<std::string, HelperFailure> run_helper(const HelperCall& call) {
    const auto deadline = Clock::now() + call.time_limit;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(HelperNotStarted{errno});
    UniqueFd output(ends[0]);
    UniqueFd helper_end(ends[1]);
    const auto pid = spawn_helper(call, helper_end.get());
    if (!pid) return std::unexpected(HelperNotStarted{pid.error()});
    // Only the helper writes now, so its exit (or its closing the pipe) ends the reading.
    helper_end.reset();
    RunningHelper helper(*pid);

    auto collected = read_output(call, output.get(), deadline);
    if (!collected) return collected;
    if (auto failure = wait_for_exit(call, helper.pid(), deadline))
        return std::unexpected(*failure);
    const int status = helper.finish();
    if (WIFSIGNALED(status)) return std::unexpected(HelperKilled{WTERMSIG(status)});
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::unexpected(HelperExited{WIFEXITED(status) ? WEXITSTATUS(status) : -1});
    return collected;
}

}  // namespace kelvo::platform
