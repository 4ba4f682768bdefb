#include "streaming/folder_anchor.h"

#include <atomic>

#include "platform/open_files.h"
#include "platform/path.h"

namespace kelvo::streaming {
namespace {

constexpr std::size_t MAX_ANCHORS = 256;

// A share of the open-file limit, as the open listings of a run take another.
std::size_t anchor_cap() {
    static const std::size_t cap = platform::open_file_share(MAX_ANCHORS);
    return cap;
}

std::atomic<std::size_t> anchors_held{0};

}  // namespace

FolderAnchor anchor_folder(const platform::DirReader& reader) {
    if (reader.path().size() < ANCHOR_FROM_PATH_BYTES || !reader.is_open()) return nullptr;
    if (anchors_held.fetch_add(1, std::memory_order_relaxed) >= anchor_cap()) {
        anchors_held.fetch_sub(1, std::memory_order_relaxed);
        return nullptr;
    }
    auto held = reader.hold_folder();
    if (!held) {
        anchors_held.fetch_sub(1, std::memory_order_relaxed);
        return nullptr;
    }
    return FolderAnchor(new platform::UniqueFd(std::move(*held)), [](const platform::UniqueFd* fd) {
        delete fd;
        anchors_held.fetch_sub(1, std::memory_order_relaxed);
    });
}

std::expected<platform::DirReader, int> open_folder(const FolderAnchor& parent, std::string path) {
    if (!parent) return platform::DirReader::open(std::move(path));
    // A subfolder's path is its parent's, a separator and its name.
    const std::string name(platform::last_name(path));
    return platform::DirReader::open_in(*parent, name, std::move(path));
}

}  // namespace kelvo::streaming
