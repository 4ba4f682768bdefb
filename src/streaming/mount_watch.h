#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mount_table_watch.h"
#include "search/mount_roots.h"

namespace kelvo::streaming {

// The mount roots below a run's roots, from the mount table read when the run starts and read
// again whenever the table changes while it runs, so that a file system mounted mid-run is not
// entered either. Without a readable table every folder is checked on its own.
//
// The run's thread alone calls `refresh`; the steps on the pool's threads read `current`.
class MountWatch {
  public:
    explicit MountWatch(std::vector<std::string> roots);
    MountWatch(const MountWatch&) = delete;
    MountWatch& operator=(const MountWatch&) = delete;

    const search::MountRoots& current() const noexcept {
        return *current_.load(std::memory_order_acquire);
    }

    // Reads the table again if it changed since the last look; costs one poll otherwise.
    void refresh();

  private:
    void publish(search::MountRoots roots);

    std::vector<std::string> roots_;
    std::optional<platform::MountTableWatch> watch_;
    // Every version of the run: a step may still hold an older one while a newer is published.
    std::vector<std::unique_ptr<const search::MountRoots>> versions_;
    std::atomic<const search::MountRoots*> current_{nullptr};
};

}  // namespace kelvo::streaming
