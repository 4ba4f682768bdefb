#include "search/worker_team.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace kelvo::search {
namespace {

// How long a helper waits for the next round before it gives its thread back. Rounds of one
// run follow each other within microseconds; a longer gap means the run is busy elsewhere.
constexpr auto LINGER = std::chrono::microseconds(500);
constexpr int SPINS_BEFORE_YIELD = 64;
constexpr std::size_t MAX_ROUND_SIZE = 0xFFFF;

// A round's ticket: its number, its size and the next index to hand out, in one word so that
// taking an index can never mix two rounds.
struct Ticket {
    std::uint64_t round;
    std::size_t count;
    std::size_t next;

    static Ticket unpack(std::uint64_t word) noexcept {
        return {word >> 32, static_cast<std::size_t>((word >> 16) & 0xFFFF),
                static_cast<std::size_t>(word & 0xFFFF)};
    }
    std::uint64_t pack() const noexcept {
        return (round << 32) | (static_cast<std::uint64_t>(count) << 16) | next;
    }
};

inline void cpu_relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

struct WorkerTeam::State {
    std::atomic<std::uint64_t> ticket{0};
    std::atomic<std::size_t> remaining{0};
    std::atomic<std::size_t> helpers{0};  // called in and not yet gone
    std::atomic<bool> closing{false};
    const std::function<void(std::size_t)>* body = nullptr;

    // Takes the next index of the current round; false when the round has none left.
    bool claim(Ticket& taken) noexcept {
        std::uint64_t word = ticket.load(std::memory_order_acquire);
        for (;;) {
            const Ticket t = Ticket::unpack(word);
            if (t.next >= t.count) return false;
            if (ticket.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel)) {
                taken = t;
                return true;
            }
        }
    }

    void work() {
        Ticket taken;
        while (claim(taken)) {
            (*body)(taken.next);
            remaining.fetch_sub(1, std::memory_order_acq_rel);
        }
    }

    // A helper: does rounds as they come, until none comes within the linger time.
    void help() {
        for (;;) {
            work();
            if (!wait_for_work()) {
                helpers.fetch_sub(1, std::memory_order_acq_rel);
                // A round published just before leaving would otherwise miss this helper.
                if (closing.load(std::memory_order_acquire) || !has_work()) return;
                helpers.fetch_add(1, std::memory_order_acq_rel);
            }
        }
    }

    bool has_work() const noexcept {
        const Ticket t = Ticket::unpack(ticket.load(std::memory_order_acquire));
        return t.next < t.count;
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
};

WorkerTeam::WorkerTeam(ThreadPool& pool) : pool_(pool), state_(std::make_shared<State>()) {}

WorkerTeam::~WorkerTeam() {
    state_->closing.store(true, std::memory_order_release);
}

void WorkerTeam::call_in_helpers() {
    const std::size_t wanted = pool_.thread_count() - 1;
    std::size_t present = state_->helpers.load(std::memory_order_acquire);
    while (present < wanted) {
        if (!state_->helpers.compare_exchange_weak(present, present + 1,
                                                   std::memory_order_acq_rel)) {
            continue;
        }
        pool_.enqueue([state = state_] {
            if (state->closing.load(std::memory_order_acquire)) {
                state->helpers.fetch_sub(1, std::memory_order_acq_rel);
                return;
            }
            state->help();
        });
        ++present;
    }
}

void WorkerTeam::run(std::size_t count, const std::function<void(std::size_t)>& body) {
    // A ticket holds at most MAX_ROUND_SIZE indices; a larger round runs as several.
    for (std::size_t done = 0; done < count; done += MAX_ROUND_SIZE) {
        const std::size_t part = std::min(count - done, MAX_ROUND_SIZE);
        if (done == 0) {
            run_part(part, body);
        } else {
            const std::function<void(std::size_t)> shifted = [&](std::size_t i) { body(done + i); };
            run_part(part, shifted);
        }
    }
}

void WorkerTeam::run_part(std::size_t count, const std::function<void(std::size_t)>& body) {
    State& s = *state_;
    s.body = &body;
    s.remaining.store(count, std::memory_order_relaxed);
    const Ticket previous = Ticket::unpack(s.ticket.load(std::memory_order_relaxed));
    s.ticket.store(Ticket{previous.round + 1, count, 0}.pack(), std::memory_order_release);
    if (count > 1) call_in_helpers();
    s.work();
    for (int spins = 0; s.remaining.load(std::memory_order_acquire) != 0; ++spins) {
        if (spins < SPINS_BEFORE_YIELD) {
            cpu_relax();
        } else {
            std::this_thread::yield();
        }
    }
}

}  // namespace kelvo::search
