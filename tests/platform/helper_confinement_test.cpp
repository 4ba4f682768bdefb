/*
 * Forks a child that confines itself with `confine_this_helper(system_files())` and then runs each
 * check. Failures are packed as bits into the child's exit status, and exit code 255 is kept for a
 * failed confinement. The parent turns the status back into check names, so an empty list means
 * every check held. The checks expect the following. The child can still read a descriptor opened
 * before the fork, read system files and make a socket pair. Opening, listing or creating any
 * other file is refused with EACCES, and so is making an inet or unix socket. Creating a file
 * under /usr fails with any error.
 */
#include "platform/helper_confinement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace kelvo::platform {
namespace {

// What a confined child process could do, one check a bit: set when the check went as a
// confined helper's must.
struct Check {
    const char* name;
    std::function<bool()> holds;
};

// The exact errno must match, so a refusal for some other reason counts as a failed check.
bool refused(int rc, int expected_errno) {
    return rc < 0 && errno == expected_errno;
}

// Runs `checks` in a child confined to the system's files; the names of those that failed, or
// the confinement's own failure.
std::vector<std::string> failed_in_confined_child(const std::vector<Check>& checks) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (!confine_this_helper(system_files())) ::_exit(255);
        int failed = 0;
        for (std::size_t i = 0; i < checks.size(); ++i) {
            if (!checks[i].holds()) failed |= 1 << i;
        }
        ::_exit(failed);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal is reported as a single failure naming that signal.
    if (!WIFEXITED(status)) return {"the child was killed by signal " + std::to_string(WTERMSIG(status))};
    if (WEXITSTATUS(status) == 255) return {"confinement"};
    std::vector<std::string> failed;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        if (WEXITSTATUS(status) & (1 << i)) failed.emplace_back(checks[i].name);
    }
    return failed;
}

TEST(HelperConfinement, NoSocketAndNoFileButTheSystemsAndWhatItHoldsAlready) {
    test::TempTree tree;
    const std::string secret = tree.file("secret.txt", "the user's");
    // The input is opened before the fork, so the confined child holds it already.
    const int input = ::open(tree.file("input.txt", "its input").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input, 0);

    const std::vector<Check> checks{
        {"reads its input", [&] { char c = 0; return ::pread(input, &c, 1, 0) == 1 && c == 'i'; }},
        {"reads the system's files", [] { return ::open("/usr/lib/os-release", O_RDONLY) >= 0; }},
        {"opens no other file", [&] { return refused(::open(secret.c_str(), O_RDONLY), EACCES); }},
        {"lists no other folder",
         [&] { return refused(::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY), EACCES); }},
        {"writes no file", [&] {
             return refused(::open(tree.path("new.txt").c_str(), O_WRONLY | O_CREAT, 0600), EACCES);
         }},
        {"writes nothing beneath the system's files",
         [] { return ::open("/usr/kelvo-confined", O_WRONLY | O_CREAT, 0600) < 0; }},
        {"makes no network socket", [] { return refused(::socket(AF_INET, SOCK_STREAM, 0), EACCES); }},
        {"makes no local socket", [] { return refused(::socket(AF_UNIX, SOCK_STREAM, 0), EACCES); }},
        {"makes a connected pair", [] {
             int pair[2];
             return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0;
         }},
    };
    EXPECT_EQ(failed_in_confined_child(checks), std::vector<std::string>{});
    ::close(input);
}

}  // namespace
}  // namespace kelvo::platform
