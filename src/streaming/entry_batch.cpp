#include "streaming/entry_batch.h"

#include <chrono>

#include "streaming/run_ids.h"
#include "streaming/watch.h"

namespace kelvo::streaming {
namespace {

// How long the thread that built a batch watches for the last entries taken by others before
// it sleeps: each is one metadata call, a few microseconds.
constexpr auto WATCH_FOR = std::chrono::microseconds(50);

// Room made per entry for its name, with its NUL.
constexpr std::size_t TYPICAL_NAME_BYTES = 24;

}  // namespace

EntryBatch::EntryBatch(const platform::DirReader& reader, std::string_view folder,
                       const search::CompiledFilters& filters, const search::MountRoots& mounts,
                       std::uint64_t run_id, std::size_t expected)
    : reader_(reader), folder_(folder), filters_(filters), mounts_(mounts), run_id_(run_id) {
    entries_.reserve(expected);
    looks_.reserve(expected);
    names_.reserve(expected * TYPICAL_NAME_BYTES);
}

void EntryBatch::add(const platform::DirEntry& entry) {
    entries_.push_back(Entry{names_.size(), entry.name.size(), entry.type});
    names_.append(entry.name);
    names_.push_back('\0');  // the metadata call takes the name as a C string
    looks_.emplace_back();
}

platform::DirEntry EntryBatch::entry(std::size_t i) const noexcept {
    const Entry& e = entries_[i];
    return platform::DirEntry{std::string_view(names_).substr(e.name_at, e.name_size), e.type};
}

void EntryBatch::settle_without_metadata() {
    search::EntryPaths paths(folder_);
    unsettled_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const platform::DirEntry listed = entry(i);
        looks_[i] = search::look_at_listed_entry(listed, paths.for_tests(listed, filters_),
                                                 filters_, mounts_);
        if (looks_[i].next != search::FirstLook::Next::nothing) unsettled_.push_back(i);
    }
}

void EntryBatch::judge_untaken() {
    const std::size_t count = unsettled_.size();
    std::size_t taken = next_.fetch_add(1, std::memory_order_relaxed);
    if (taken >= count) return;
    search::EntryPaths paths(folder_);
    for (; taken < count; taken = next_.fetch_add(1, std::memory_order_relaxed)) {
        search::FirstLook& look = looks_[unsettled_[taken]];
        if (run_is_active(run_id_)) {
            const platform::DirEntry listed = entry(unsettled_[taken]);
            look.outcome = search::finish_listed_entry(
                reader_, listed, paths.for_tests(listed, filters_), look, filters_);
        } else {
            look.outcome = search::ListedEntry{};
        }
        // The last entry judged wakes the batch's builder, should it sleep.
        if (judged_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) judged_.notify_all();
    }
}

void EntryBatch::wait_until_judged() const {
    const std::size_t count = unsettled_.size();
    const auto all_judged = [&] { return judged_.load(std::memory_order_acquire) == count; };
    if (watch(WATCH_FOR, all_judged)) return;
    for (std::size_t judged; (judged = judged_.load(std::memory_order_acquire)) != count;) {
        judged_.wait(judged, std::memory_order_acquire);
    }
}

bool BatchBoard::post(const std::shared_ptr<EntryBatch>& batch) {
    {
        const std::lock_guard lock(mutex_);
        if (batch_) return false;
        batch_ = batch;
        posted_.store(true, std::memory_order_release);
    }
    wake_();
    return true;
}

void BatchBoard::withdraw(const EntryBatch& batch) {
    const std::lock_guard lock(mutex_);
    if (batch_.get() != &batch) return;
    batch_.reset();
    posted_.store(false, std::memory_order_release);
}

bool BatchBoard::help() {
    if (!has_work()) return false;
    std::shared_ptr<EntryBatch> batch;
    {
        const std::lock_guard lock(mutex_);
        batch = batch_;
    }
    if (!batch) return false;
    batch->judge_untaken();
    // Every entry of the batch is taken now: idle threads stop looking at it, rather than
    // find it empty again and again until its builder withdraws it.
    const std::lock_guard lock(mutex_);
    if (batch_ == batch) posted_.store(false, std::memory_order_release);
    return true;
}

}  // namespace kelvo::streaming
