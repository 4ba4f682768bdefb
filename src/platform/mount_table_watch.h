#pragma once

#include <optional>
#include <string>

#include "platform/unique_fd.h"

namespace kelvo::platform {

// The mount table of this process, held open so that a change to it can be noticed without
// reading it again: the kernel flags an open /proc/self/mountinfo whenever something is
// mounted or unmounted in the process's mount namespace.
class MountTableWatch {
  public:
    // Nothing when the table cannot be opened (no /proc).
    static std::optional<MountTableWatch> open();

    // The whole table as text, read afresh; nothing when the read fails.
    std::optional<std::string> read() const;

    // Whether the table changed since this was last asked (or since the watch was opened).
    // Never waits: one poll with no time-out.
    bool changed() const;

  private:
    explicit MountTableWatch(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;
};

}  // namespace kelvo::platform
