#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kelvo::search {

// Which folders below a search's roots may be the root of another mounted file system, by
// the texts under which a walk from those roots would reach the mount points. A folder that
// is not among them is an ordinary folder without asking the file system; one that is, is
// still checked, since a mount can be hidden under a later one.
class MountRoots {
  public:
    // Without a mount table: every folder may be one.
    static MountRoots every_folder();

    // From the mount points of the table (as the process sees them) and the roots' texts.
    // A root whose canonical path cannot be had leaves every folder a candidate.
    static MountRoots from_table(const std::vector<std::string>& mount_points,
                                 const std::vector<std::string>& roots);

    bool checks_every_folder() const noexcept { return every_folder_; }

    bool may_be_mount_root(std::string_view folder) const {
        if (every_folder_) return true;
        // Hashing a folder's whole path is the cost of the test: one longer than every
        // candidate is none without it.
        return folder.size() <= longest_ && candidates_.contains(folder);
    }

  private:
    struct Hash : std::hash<std::string_view> {
        using is_transparent = void;
    };

    bool every_folder_ = false;
    std::unordered_set<std::string, Hash, std::equal_to<>> candidates_;
    std::size_t longest_ = 0;  // of the candidates; 0 when there are none
};

}  // namespace kelvo::search
