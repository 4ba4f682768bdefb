#include "platform/processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kelvo::platform {
namespace {

// A child that names itself `name` (as a program's file name does) and waits to be ended.
class NamedChild {
  public:
    explicit NamedChild(const char* name) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_NAME, name);
            (void)!::write(ready[1], "r", 1);
            for (;;) ::pause();
        }
        char c = 0;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~NamedChild() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

TEST(Processes, ChildrenByTheirNameAndWhatTheyHoldInMemory) {
    // A name with the characters that end the name's field elsewhere in the status line.
    const NamedChild web("Web) Process 1");
    const NamedChild other("other");
    const NamedChild younger("Web) Process 1");
    ASSERT_GT(web.pid(), 0);
    EXPECT_EQ(child_processes_named(::getpid(), "Web) Process 1"),
              (std::vector<pid_t>{web.pid(), younger.pid()}));
    EXPECT_EQ(child_processes_named(::getppid(), "Web) Process 1"), std::vector<pid_t>{});

    const auto held = resident_memory_of(web.pid());
    ASSERT_TRUE(held.has_value());
    EXPECT_GT(*held, 0u);
}

TEST(Processes, AProcessThatHasGoneHoldsNothing) {
    pid_t pid = 0;
    {
        const NamedChild gone("gone");
        pid = gone.pid();
    }
    EXPECT_EQ(resident_memory_of(pid), std::nullopt);
}

}  // namespace
}  // namespace kelvo::platform
