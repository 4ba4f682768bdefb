#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dir_reader.h"
#include "search/filters.h"
#include "search/listed_entry.h"
#include "search/mount_roots.h"

namespace kelvo::streaming {

// The entries that one step has read from a folder's listing, judged one by one (path tests,
// metadata, filters) by the thread that stepped the folder and by any idle thread that joins
// it. Each entry's outcome lands in its own place, so the order of the listing is kept however
// the work was shared.
//
// The thread that built the batch keeps the listing, filters and mount roots alive until
// `wait_until_judged` returns; a thread that joins late holds the batch itself and finds
// nothing left to take.
class EntryBatch {
  public:
    // Room is made for `expected` entries at once.
    EntryBatch(const platform::DirReader& reader, std::string_view folder,
               const search::CompiledFilters& filters, const search::MountRoots& mounts,
               std::uint64_t run_id, std::size_t expected);

    // Before the batch is shared: copies the entry, whose name lives in the listing's buffer.
    void add(const platform::DirEntry& entry);
    std::size_t size() const noexcept { return entries_.size(); }

    // Before the batch is shared: settles every entry that needs no metadata (most of them,
    // when the path tests fail), leaving the others to be judged.
    void settle_without_metadata();
    std::size_t unsettled() const noexcept { return unsettled_.size(); }

    // Judges unsettled entries that no thread has taken yet, until none is left. Any thread.
    void judge_untaken();
    // For the thread that built the batch: returns once every entry taken has been judged.
    void wait_until_judged() const;

    platform::DirEntry entry(std::size_t i) const noexcept;
    // Empty when the run stopped before the entry was judged. For the batch's builder, once
    // every entry is judged.
    search::ListedEntry& outcome(std::size_t i) noexcept { return looks_[i].outcome; }

  private:
    struct Entry {
        std::size_t name_at;  // in names_, NUL-terminated there
        std::size_t name_size;
        platform::EntryType type;
    };

    const platform::DirReader& reader_;
    std::string folder_;
    const search::CompiledFilters& filters_;
    const search::MountRoots& mounts_;
    std::uint64_t run_id_;
    std::string names_;
    std::vector<Entry> entries_;
    std::vector<search::FirstLook> looks_;  // each entry's outcome, once settled or judged
    std::vector<std::size_t> unsettled_;    // indices of the entries that need their metadata
    std::atomic<std::size_t> next_{0};    // into unsettled_
    std::atomic<std::size_t> judged_{0};
};

// Where a step with many entries to judge offers them to the run's idle threads: one batch at
// a time, and none with few entries, whose sharing would cost more than it saves.
class BatchBoard {
  public:
    // Unsettled entries a batch must hold before it is shared.
    static constexpr std::size_t SHARED_FROM = 16;

    // `wake` is called after a batch is posted, to wake threads that sleep for want of work.
    explicit BatchBoard(std::function<void()> wake) : wake_(std::move(wake)) {}

    // Offers the batch unless another one is on offer; true when it was posted.
    bool post(const std::shared_ptr<EntryBatch>& batch);
    void withdraw(const EntryBatch& batch);
    // Judges entries of the batch on offer, if any; true when there was one. The batch is no
    // longer on offer to idle threads once all its entries are taken.
    bool help();
    bool has_work() const noexcept { return posted_.load(std::memory_order_acquire); }

  private:
    std::function<void()> wake_;
    std::atomic<bool> posted_{false};
    mutable std::mutex mutex_;
    std::shared_ptr<EntryBatch> batch_;  // guarded by mutex_
};

}  // namespace kelvo::streaming
