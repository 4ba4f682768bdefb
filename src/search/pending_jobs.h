#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace kelvo::search {

// The jobs handed to a pool that no worker thread has taken yet, oldest first. Each job belongs
// to a group, so that whoever handed a group over can withdraw those of its jobs still waiting.
class PendingJobs {
  public:
    using Job = std::function<void()>;
    using Group = std::uint64_t;

    // A group no job belongs to yet.
    Group new_group() noexcept;

    void add(Group group, Job job);

    // The oldest job, which leaves the list; an empty job when none is waiting.
    Job take();

    // Drops the group's waiting jobs, and with them everything they hold, before returning.
    void withdraw(Group group);

    std::size_t size() const;

  private:
    struct Entry {
        Group group;
        Job job;
    };

    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
    std::atomic<Group> next_group_{0};
};

}  // namespace kelvo::search
