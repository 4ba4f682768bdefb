/*
 * Keeps a run's mount roots as a list of published versions. The constructor and refresh each read
 * the mount table through the watch, build a MountRoots from it, and append it to versions_.
 * current_ points at the newest one, and when there is no watch or the table cannot be read, a
 * version that checks every folder is published.
 */
#include "streaming/mount_watch.h"

#include "platform/mounts.h"

namespace kelvo::streaming {
namespace {

search::MountRoots read_mount_roots(const std::optional<platform::MountTableWatch>& watch,
                                    const std::vector<std::string>& roots) {
    if (!watch) return search::MountRoots::every_folder();
    const std::optional<std::string> table = watch->read();
    if (!table) return search::MountRoots::every_folder();
    return search::MountRoots::from_table(platform::all_mount_points(*table), roots);
}

}  // namespace

MountWatch::MountWatch(std::vector<std::string> roots)
    : roots_(std::move(roots)), watch_(platform::MountTableWatch::open()) {
    // Opened before the first read: a change in between is seen at the first refresh.
    publish(read_mount_roots(watch_, roots_));
}

void MountWatch::refresh() {
    if (!watch_ || !watch_->changed()) return;
    publish(read_mount_roots(watch_, roots_));
}

void MountWatch::publish(search::MountRoots roots) {
    // The version is owned by versions_ before its pointer is stored. The release store pairs with
    // the acquire load in current(), so a step's thread sees the fully built roots.
    versions_.push_back(std::make_unique<const search::MountRoots>(std::move(roots)));
    current_.store(versions_.back().get(), std::memory_order_release);
}

}  // namespace kelvo::streaming
