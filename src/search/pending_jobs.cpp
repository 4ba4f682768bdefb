/*
 * Holds a mutex-guarded queue of jobs, each tagged with a group number. The pool's tasks take jobs
 * from the front, and an owner removes its group's waiting jobs by that number. Group numbers come
 * from an atomic counter kept outside the lock.
 */
#include "search/pending_jobs.h"

#include <utility>
#include <vector>

namespace kelvo::search {

PendingJobs::Group PendingJobs::new_group() noexcept {
    // Only the uniqueness of the number matters, so relaxed ordering is enough.
    return next_group_.fetch_add(1, std::memory_order_relaxed);
}

void PendingJobs::add(Group group, Job job) {
    std::lock_guard lock(mutex_);
    entries_.push_back(Entry{group, std::move(job)});
}

PendingJobs::Job PendingJobs::take() {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) return {};
    Job job = std::move(entries_.front().job);
    entries_.pop_front();
    return job;
}

void PendingJobs::withdraw(Group group) {
    std::vector<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        for (Entry& entry : entries_) {
            if (entry.group == group) dropped.push_back(std::move(entry.job));
        }
        // This second pass removes exactly the entries the first pass emptied, and keeps the rest
        // in their order.
        std::erase_if(entries_, [group](const Entry& entry) { return entry.group == group; });
    }
    // What the jobs hold is freed here, outside the lock: it may be a whole run's state.
}

std::size_t PendingJobs::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace kelvo::search
