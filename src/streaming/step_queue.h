#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "search/filters.h"
#include "search/pool.h"
#include "streaming/folder_step.h"
#include "streaming/mount_watch.h"

namespace kelvo::streaming {

// The folder queue of one streaming run. Its front folders are stepped by the pool's threads
// ahead of the rounds that will take them, so that a round finds its steps done, or nearly,
// instead of waiting for its slowest folder while the other threads idle.
//
// This changes when a step runs, never what the run reports: a folder's next step depends only
// on its own listing, rounds still take their folders from the front in queue order and merge
// them in batch order, and steps taken ahead of a round that never comes (the run stopped or
// reached its limit) are dropped unseen.
//
// Only the run's thread calls the members; the pool's threads touch nothing but the slots
// handed to them and the entries that a step offers. A thread with no folder to step judges
// the entries a large step offers (a folder of many thousand entries is often the last one
// left), and sleeps when there are none either: the run's thread while its round's next folder
// is still being stepped, a helper while no folder is left to step.
class StepQueue {
  public:
    // How far ahead of the rounds folders are stepped.
    static constexpr std::size_t LOOKAHEAD = 128;

    StepQueue(search::ThreadPool& pool, const FolderStep& step,
              const search::CompiledFilters& filters, const MountWatch& mounts,
              std::uint64_t run_id, std::size_t open_listing_cap);
    StepQueue(const StepQueue&) = delete;
    StepQueue& operator=(const StepQueue&) = delete;
    // Withdraws the helpers still waiting for a worker and waits for the steps under way; steps
    // never started are dropped with their folders. Helpers under way let go of the shared state
    // as they return, and no longer use the run's things.
    ~StepQueue();

    void push_back(FolderTask task);
    std::size_t size() const noexcept { return ahead_count() + waiting_.size(); }
    bool empty() const noexcept { return size() == 0; }

    // The steps of the first `count` folders (count <= size()), in queue order, which leave
    // the queue. Waits for those still running, stepping other folders meanwhile.
    std::vector<FolderScan> take_front(std::size_t count);

    struct Shared;

  private:
    std::size_t ahead_count() const noexcept;
    void fill_ahead();

    std::shared_ptr<Shared> shared_;
    std::deque<FolderTask> waiting_;  // behind the stepped-ahead part, not yet handed out
};

}  // namespace kelvo::streaming
