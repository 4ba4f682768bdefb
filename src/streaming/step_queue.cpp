#include "streaming/step_queue.h"

#include <array>
#include <atomic>
#include <chrono>
#include <optional>

#include "streaming/entry_batch.h"
#include "streaming/watch.h"

namespace kelvo::streaming {
namespace {

enum SlotState : std::uint32_t { queued, running, done };

// How long a thread that has to wait watches for the end of its wait before it goes to sleep.
// Steps and rounds take microseconds, and a sleeping thread takes tens of them to wake, while
// waking it costs the thread that wakes it a system call: a short watch saves both when the
// wait is short, and a long wait still sleeps. The watch pauses the processor; it never yields.
constexpr auto WATCH_FOR = std::chrono::microseconds(50);
// The run's thread waits for the step its round needs next, which usually ends within one
// step's time: a folder's metadata for 64 entries can take a few hundred microseconds.
constexpr auto ROUND_WATCH_FOR = std::chrono::microseconds(300);

}  // namespace

struct StepQueue::Shared {
    struct Slot {
        std::optional<FolderTask> task;
        FolderScan scan;
        std::atomic<std::uint32_t> state{queued};
    };

    Shared(search::ThreadPool& p, const FolderStep& s, const search::CompiledFilters& f,
           const MountWatch& m, std::uint64_t id, std::size_t cap)
        : pool(p), step(s), filters(f), mounts(m), run_id(id), open_cap(cap),
          helper_jobs(p.new_job_group()), board([this] { announce(); }) {}

    // The run's things: used only inside a step, and no step starts once `closing` is set.
    search::ThreadPool& pool;
    const FolderStep& step;
    const search::CompiledFilters& filters;
    const MountWatch& mounts;
    const std::uint64_t run_id;
    const std::size_t open_cap;
    const search::ThreadPool::JobGroup helper_jobs;

    std::array<Slot, LOOKAHEAD> slots;
    // Sequence numbers: [head, end) are in the slots, [head, next) have been handed out.
    std::uint64_t head = 0;  // the run's thread alone
    std::atomic<std::uint64_t> end{0};
    std::atomic<std::uint64_t> next{0};

    std::atomic<std::size_t> open_listings{0};
    std::atomic<std::size_t> helpers{0};
    std::atomic<std::uint32_t> busy{0};  // threads between deciding to claim and finishing
    std::atomic<bool> closing{false};
    // Bumped whenever folders are handed out, entries are offered on the board or the queue
    // closes; idle helpers sleep on it.
    std::atomic<std::uint32_t> news{0};
    // Entries of large steps, offered to threads that have no folder to step.
    BatchBoard board;

    Slot& slot(std::uint64_t seq) noexcept { return slots[seq % LOOKAHEAD]; }

    // Steps the next folder not yet handed out; false when there is none (or the run ends).
    bool step_one() {
        busy.fetch_add(1, std::memory_order_seq_cst);
        if (closing.load(std::memory_order_seq_cst)) {
            leave_step();
            return false;
        }
        std::uint64_t seq = next.load(std::memory_order_acquire);
        bool claimed = false;
        while (seq < end.load(std::memory_order_acquire)) {
            if (next.compare_exchange_weak(seq, seq + 1, std::memory_order_acq_rel)) {
                claimed = true;
                break;
            }
        }
        if (claimed) run_step(slot(seq));
        leave_step();
        return claimed;
    }

    void leave_step() {
        // The queue's end sleeps on this count once it has closed; it is woken by the last.
        if (busy.fetch_sub(1, std::memory_order_seq_cst) == 1 &&
            closing.load(std::memory_order_seq_cst)) {
            busy.notify_all();
        }
    }

    void run_step(Slot& s) {
        s.state.store(running, std::memory_order_relaxed);
        FolderTask task = std::move(*s.task);
        s.task.reset();
        const bool was_open = task.reader && task.reader->is_open();
        // Listings beyond the cap are read into memory so that the run never runs out of
        // descriptors; the count is a guide, not an exact bound.
        const ListingHold hold = open_listings.load(std::memory_order_relaxed) >= open_cap
                                     ? ListingHold::read_into_memory
                                     : ListingHold::keep_open;
        // Two clock reads a step: a round's scan time is judged from its steps' own times,
        // which may lie well before the round takes them.
        const auto began = std::chrono::steady_clock::now();
        s.scan = step(std::move(task), filters, run_id, hold, mounts.current(), &board);
        s.scan.ran = {began, std::chrono::steady_clock::now()};
        const bool is_open = s.scan.task.reader && s.scan.task.reader->is_open();
        if (is_open && !was_open) open_listings.fetch_add(1, std::memory_order_relaxed);
        if (was_open && !is_open) open_listings.fetch_sub(1, std::memory_order_relaxed);
        s.state.store(done, std::memory_order_release);
        s.state.notify_one();  // the run's thread, if it sleeps on this slot
    }

    bool has_work() const noexcept {
        return next.load(std::memory_order_acquire) < end.load(std::memory_order_acquire);
    }

    void announce() {
        news.fetch_add(1, std::memory_order_release);
        news.notify_all();
    }

    // Judges entries offered on the board, as a step does; false when none was on offer.
    bool judge_offered() {
        busy.fetch_add(1, std::memory_order_seq_cst);
        const bool helped = !closing.load(std::memory_order_seq_cst) && board.help();
        leave_step();
        return helped;
    }

    bool has_any_work() const noexcept { return has_work() || board.has_work(); }

    // Steps folders, or judges offered entries, while there are any, and sleeps while there
    // are none, until the queue closes.
    void help() {
        for (;;) {
            while (step_one()) {
            }
            if (judge_offered()) continue;
            if (watch(WATCH_FOR, [&] {
                    return closing.load(std::memory_order_acquire) || has_any_work();
                })) {
                if (closing.load(std::memory_order_acquire)) return;
                continue;
            }
            const std::uint32_t seen = news.load(std::memory_order_acquire);
            if (closing.load(std::memory_order_acquire)) return;
            if (has_any_work()) continue;
            news.wait(seen, std::memory_order_acquire);
        }
    }
};

namespace {

void call_in_helpers(const std::shared_ptr<StepQueue::Shared>& shared) {
    const std::size_t wanted = shared->pool.thread_count() - 1;
    std::size_t present = shared->helpers.load(std::memory_order_acquire);
    while (present < wanted) {
        if (!shared->helpers.compare_exchange_weak(present, present + 1,
                                                   std::memory_order_acq_rel)) {
            continue;
        }
        // A helper keeps the shared state alive for itself: one that a worker takes as the
        // run ends finds the queue closed and leaves, and those still waiting are withdrawn.
        shared->pool.enqueue(shared->helper_jobs, [state = shared] { state->help(); });
        ++present;
    }
}

}  // namespace

StepQueue::StepQueue(search::ThreadPool& pool, const FolderStep& step,
                     const search::CompiledFilters& filters, const MountWatch& mounts,
                     std::uint64_t run_id, std::size_t open_listing_cap)
    : shared_(std::make_shared<Shared>(pool, step, filters, mounts, run_id, open_listing_cap)) {}

StepQueue::~StepQueue() {
    Shared& s = *shared_;
    s.closing.store(true, std::memory_order_seq_cst);
    s.announce();
    // Helpers that no worker has taken yet would only find the queue closed; waiting for a
    // worker, perhaps behind another run's helpers, they would hold the run's state meanwhile.
    s.pool.withdraw_jobs(s.helper_jobs);
    // Steps under way use the run's filters, step and mount roots: they must all be done
    // before the run ends and answers.
    for (std::uint32_t n; (n = s.busy.load(std::memory_order_seq_cst)) != 0;) {
        s.busy.wait(n, std::memory_order_seq_cst);
    }
}

std::size_t StepQueue::ahead_count() const noexcept {
    return static_cast<std::size_t>(shared_->end.load(std::memory_order_relaxed) - shared_->head);
}

void StepQueue::push_back(FolderTask task) {
    waiting_.push_back(std::move(task));
    fill_ahead();
}

void StepQueue::fill_ahead() {
    Shared& s = *shared_;
    std::uint64_t end = s.end.load(std::memory_order_relaxed);
    const std::uint64_t first = end;
    while (!waiting_.empty() && end - s.head < LOOKAHEAD) {
        Shared::Slot& slot = s.slot(end);
        slot.task.emplace(std::move(waiting_.front()));
        slot.state.store(queued, std::memory_order_relaxed);
        waiting_.pop_front();
        ++end;
    }
    if (end == first) return;
    s.end.store(end, std::memory_order_release);
    s.announce();
    call_in_helpers(shared_);
}

std::vector<FolderScan> StepQueue::take_front(std::size_t count) {
    Shared& s = *shared_;
    std::vector<FolderScan> scans;
    scans.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // A round larger than the look-ahead refills the slots it has emptied as it goes.
        if (ahead_count() == 0) fill_ahead();
        Shared::Slot& slot = s.slot(s.head);
        for (;;) {
            const std::uint32_t state = slot.state.load(std::memory_order_acquire);
            if (state == done) break;
            if (s.step_one()) continue;  // the round's own folders come first in the order
            if (s.judge_offered()) continue;
            // Every folder is handed out, this one included: its step ends with a wake-up.
            if (watch(ROUND_WATCH_FOR, [&] {
                    return slot.state.load(std::memory_order_acquire) == done ||
                           s.board.has_work();
                })) {
                continue;
            }
            slot.state.wait(state, std::memory_order_acquire);
        }
        scans.push_back(std::move(slot.scan));
        slot.scan = FolderScan{};
        ++s.head;
    }
    fill_ahead();
    return scans;
}

}  // namespace kelvo::streaming
