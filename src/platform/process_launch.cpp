#include "platform/process_launch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/os_error.h"
#include "platform/text.h"
#include "platform/unique_fd.h"

extern char** environ;

namespace kelvo::platform {
namespace {

std::string describe_spawn_error(int code) {
    return code == ENOENT ? std::string("program not found") : describe_os_error(code);
}

// Starts one program; the child gets an empty signal mask, whatever this thread blocks.
std::expected<pid_t, int> spawn(const CommandLine& line) {
    if (line.empty()) return std::unexpected(EINVAL);
    std::vector<char*> argv;
    for (const std::string& arg : line) {
        if (has_nul(arg)) return std::unexpected(EINVAL);
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    if (int rc = ::posix_spawnattr_init(&attr); rc != 0) return std::unexpected(rc);
    sigset_t empty;
    ::sigemptyset(&empty);
    ::posix_spawnattr_setsigmask(&attr, &empty);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    // The program's own chatter (gdbus prints its reply) must not mix with this process's
    // output, which may be a protocol (the command harness writes JSON lines).
    posix_spawn_file_actions_t streams;
    ::posix_spawn_file_actions_init(&streams);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        ::posix_spawn_file_actions_addopen(&streams, fd, "/dev/null",
                                           fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], &streams, &attr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&streams);
    ::posix_spawnattr_destroy(&attr);
    if (rc != 0) return std::unexpected(rc);
    return pid;
}

// Waits for the child; whether it failed. A child that someone else reaped counts as a success,
// since starting the fallback as well could open two windows.
bool child_failed(pid_t pid) {
    int status = 0;
    if (retry_eintr([&] { return ::waitpid(pid, &status, 0); }) != pid) return false;
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Starts alternatives from `next` on until one starts; its index, or the last start error.
std::expected<std::pair<pid_t, std::size_t>, int> spawn_first(
    const std::vector<CommandLine>& alternatives, std::size_t next) {
    int last_error = ENOENT;
    for (; next < alternatives.size(); ++next) {
        auto pid = spawn(alternatives[next]);
        if (pid) return std::pair{*pid, next};
        last_error = pid.error();
    }
    return std::unexpected(last_error);
}

void run_and_reap(std::vector<CommandLine> alternatives,
                  std::promise<std::expected<void, std::string>> started) {
    auto first = spawn_first(alternatives, 0);
    if (!first) {
        started.set_value(std::unexpected(describe_spawn_error(first.error())));
        return;
    }
    started.set_value({});
    auto [pid, index] = *first;
    while (child_failed(pid)) {
        auto fallback = spawn_first(alternatives, index + 1);
        if (!fallback) return;
        std::tie(pid, index) = *fallback;
    }
}

}  // namespace

std::expected<void, std::string> launch_detached(std::vector<CommandLine> alternatives) {
    std::promise<std::expected<void, std::string>> started;
    auto outcome = started.get_future();
    try {
        // The reaper thread starts the child too, so a child never exists without a reaper.
        std::thread(run_and_reap, std::move(alternatives), std::move(started)).detach();
    } catch (const std::system_error& e) {
        return std::unexpected(describe_os_error(e.code().value()));
    }
    return outcome.get();
}

}  // namespace kelvo::platform
