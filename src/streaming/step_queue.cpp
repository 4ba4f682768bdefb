#include "streaming/step_queue.h"

#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace kelvo::streaming {
namespace {

// How long an idle helper waits for more folders before it gives its thread back to the pool.
// Rounds of one run follow each other within microseconds; a longer gap means the run is
// waiting on something else.
// Sanitized builds start a thread per helper, which is slow enough to wait longer for.
constexpr auto LINGER = KELVO_POOL_ON_PLAIN_THREADS ? std::chrono::microseconds(200'000)
                                                    : std::chrono::microseconds(500);
constexpr int SPINS_BEFORE_YIELD = 64;

inline void cpu_relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waiting for a step that another thread runs: spin first (steps usually take microseconds),
// then yield, and sleep once the wait has grown long, so that a folder on a slow disk does not
// keep a processor busy.
class Backoff {
  public:
    void pause() {
        if (spins_ < SPINS_BEFORE_YIELD) {
            ++spins_;
            cpu_relax();
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!since_) since_ = now;
        if (now - *since_ < YIELD_FOR) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(SLEEP_FOR);
        }
    }

  private:
    static constexpr auto YIELD_FOR = std::chrono::microseconds(200);
    static constexpr auto SLEEP_FOR = std::chrono::microseconds(100);
    int spins_ = 0;
    std::optional<std::chrono::steady_clock::time_point> since_;
};

enum SlotState : std::uint32_t { queued, running, done };

}  // namespace

struct StepQueue::Shared {
    struct Slot {
        std::optional<FolderTask> task;
        FolderScan scan;
        std::atomic<std::uint32_t> state{queued};
    };

    Shared(search::ThreadPool& p, const FolderStep& s, const search::CompiledFilters& f,
           std::uint64_t id, std::size_t cap)
        : pool(p), step(s), filters(f), run_id(id), open_cap(cap) {}

    search::ThreadPool& pool;
    const FolderStep& step;
    const search::CompiledFilters& filters;
    const std::uint64_t run_id;
    const std::size_t open_cap;

    std::array<Slot, LOOKAHEAD> slots;
    // Sequence numbers: [head, end) are in the slots, [head, next) have been handed out.
    std::uint64_t head = 0;  // the run's thread alone
    std::atomic<std::uint64_t> end{0};
    std::atomic<std::uint64_t> next{0};

    std::atomic<std::size_t> open_listings{0};
    std::atomic<std::size_t> helpers{0};
    // Jobs handed to the pool and not yet done with this state, queued ones included; the
    // queue's end waits for none to be left, so the state never outlives its run.
    std::atomic<std::size_t> jobs{0};
    std::atomic<std::size_t> busy{0};  // threads between deciding to claim and finishing
    std::atomic<bool> closing{false};

    Slot& slot(std::uint64_t seq) noexcept { return slots[seq % LOOKAHEAD]; }

    // Steps the next folder not yet handed out; false when there is none (or the run ends).
    bool step_one() {
        busy.fetch_add(1, std::memory_order_seq_cst);
        if (closing.load(std::memory_order_seq_cst)) {
            busy.fetch_sub(1, std::memory_order_release);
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
        busy.fetch_sub(1, std::memory_order_release);
        return claimed;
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
        s.scan = step(std::move(task), filters, run_id, hold);
        const bool is_open = s.scan.task.reader && s.scan.task.reader->is_open();
        if (is_open && !was_open) open_listings.fetch_add(1, std::memory_order_relaxed);
        if (was_open && !is_open) open_listings.fetch_sub(1, std::memory_order_relaxed);
        s.state.store(done, std::memory_order_release);
    }

    bool has_work() const noexcept {
        return next.load(std::memory_order_acquire) < end.load(std::memory_order_acquire);
    }

    bool wait_for_work() const noexcept {
        const auto deadline = std::chrono::steady_clock::now() + LINGER;
        for (int spins = 0;; ++spins) {
            if (closing.load(std::memory_order_acquire)) return false;
            if (has_work()) return true;
            if (spins < SPINS_BEFORE_YIELD) {
                cpu_relax();
                continue;
            }
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::yield();
        }
    }

    void help() {
        for (;;) {
            while (step_one()) {
            }
            if (wait_for_work()) continue;
            helpers.fetch_sub(1, std::memory_order_acq_rel);
            // Folders handed out just before leaving would otherwise miss this helper.
            if (closing.load(std::memory_order_acquire) || !has_work()) return;
            helpers.fetch_add(1, std::memory_order_acq_rel);
        }
    }
};

namespace {

void call_in_helpers(StepQueue::Shared& shared) {
    const std::size_t wanted = shared.pool.thread_count() - 1;
    std::size_t present = shared.helpers.load(std::memory_order_acquire);
    while (present < wanted) {
        if (!shared.helpers.compare_exchange_weak(present, present + 1,
                                                  std::memory_order_acq_rel)) {
            continue;
        }
        shared.jobs.fetch_add(1, std::memory_order_relaxed);
        shared.pool.enqueue([state = &shared] {
            if (state->closing.load(std::memory_order_acquire)) {
                state->helpers.fetch_sub(1, std::memory_order_acq_rel);
            } else {
                state->help();
            }
            // The last touch of the state: the queue may free it as soon as it sees this.
            state->jobs.fetch_sub(1, std::memory_order_release);
        });
        ++present;
    }
}

}  // namespace

StepQueue::StepQueue(search::ThreadPool& pool, const FolderStep& step,
                     const search::CompiledFilters& filters, std::uint64_t run_id,
                     std::size_t open_listing_cap)
    : shared_(std::make_unique<Shared>(pool, step, filters, run_id, open_listing_cap)) {}

StepQueue::~StepQueue() {
    Shared& s = *shared_;
    s.closing.store(true, std::memory_order_seq_cst);
    // Steps under way use the run's filters and step, and every job handed to the pool points
    // at this state: all of them must be done with it before the run ends and answers.
    while (s.busy.load(std::memory_order_seq_cst) != 0 ||
           s.jobs.load(std::memory_order_acquire) != 0) {
        std::this_thread::yield();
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
    call_in_helpers(s);
}

std::vector<FolderScan> StepQueue::take_front(std::size_t count) {
    Shared& s = *shared_;
    std::vector<FolderScan> scans;
    scans.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // A round larger than the look-ahead refills the slots it has emptied as it goes.
        if (ahead_count() == 0) fill_ahead();
        Shared::Slot& slot = s.slot(s.head);
        Backoff backoff;
        while (slot.state.load(std::memory_order_acquire) != done) {
            if (s.step_one()) continue;  // the round's own folders come first in the order
            backoff.pause();
        }
        scans.push_back(std::move(slot.scan));
        slot.scan = FolderScan{};
        ++s.head;
    }
    fill_ahead();
    return scans;
}

}  // namespace kelvo::streaming
