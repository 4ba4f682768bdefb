#include "search/mount_roots.h"

#include <algorithm>

#include "platform/open_path.h"
#include "platform/path.h"

namespace kelvo::search {

MountRoots MountRoots::every_folder() {
    MountRoots roots;
    roots.every_folder_ = true;
    return roots;
}

MountRoots MountRoots::from_table(const std::vector<std::string>& mount_points,
                                  const std::vector<std::string>& roots) {
    MountRoots out;
    for (const std::string& root : roots) {
        // Below a root the walk meets only real folders, never links, so a folder's path is
        // the root's text followed by the same names as its canonical path below the root's.
        const auto canonical = platform::canonical_path(root);
        if (!canonical) return every_folder();
        const std::string_view base = *canonical == "/" ? "" : std::string_view(*canonical);
        for (const std::string& point : mount_points) {
            if (point.size() <= base.size() + 1 || !point.starts_with(base) ||
                point[base.size()] != '/') {
                continue;
            }
            std::string text = root;
            platform::append_path_component(text, std::string_view(point).substr(base.size() + 1));
            out.longest_ = std::max(out.longest_, text.size());
            out.candidates_.insert(std::move(text));
        }
    }
    return out;
}

}  // namespace kelvo::search
