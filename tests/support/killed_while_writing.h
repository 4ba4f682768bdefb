#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace kelvo::test {

// Runs `write` in a child process that is killed (SIGKILL) in the middle of it, as a user
// ending the program would: once the child has written `bytes` into a file, the write that
// would go further raises SIGXFSZ, and its handler kills the process on the spot. No timing
// is involved, so the kill always lands inside the write. Answers whether the child died
// that way (not, say, by finishing the write).
template <typename Write>
bool killed_while_writing(std::size_t bytes, Write&& write) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        struct sigaction kill_at_once {};
        kill_at_once.sa_handler = [](int) { ::kill(::getpid(), SIGKILL); };
        ::sigaction(SIGXFSZ, &kill_at_once, nullptr);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        write();
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace kelvo::test
