#pragma once

#include <pthread.h>
#include <sys/resource.h>

#include <functional>
#include <stdexcept>

// Running code under tighter limits than a test process has, so that a fault that needs a
// huge tree to show at the usual limits shows on a small one.
namespace kelvo::test {

// Runs `work` on a new thread whose stack holds `stack_bytes`; a recursion per level of a
// tree overflows it after a few hundred levels.
inline void run_on_small_stack(const std::function<void()>& work,
                               std::size_t stack_bytes = 256 * 1024) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack_bytes);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    const int started = pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attr);
    if (started != 0) throw std::runtime_error("cannot start a thread");
    pthread_join(thread, nullptr);
}

// Lowers the soft limit of open files while it lives.
class OpenFileLimit {
  public:
    explicit OpenFileLimit(rlim_t soft) {
        if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0) throw std::runtime_error("getrlimit");
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) throw std::runtime_error("setrlimit");
    }
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;

  private:
    rlimit saved_{};
};

}  // namespace kelvo::test
