#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>

#include "platform/dir_reader.h"
#include "platform/unique_fd.h"

namespace kelvo::streaming {

// A folder's own descriptor, shared by the subfolders that its step found while they wait in the
// queue, so that each of them opens by its name in it. Opened by path instead, a folder makes the
// system look up every name of its path again, which down a chain of nested folders costs the
// square of the chain's depth. Only folders with long paths are held this way, and only so many
// in the whole process at once: any other subfolder opens by its path.
using FolderAnchor = std::shared_ptr<const platform::UniqueFd>;

// Paths from this length on are worth a descriptor for their subfolders: far deeper than an
// ordinary tree, where opening by path costs next to nothing.
inline constexpr std::size_t ANCHOR_FROM_PATH_BYTES = 1024;

// A hold on the listing's folder for the subfolders that it lists, or none: for a short path, a
// listing that has let go of its descriptor, or while the process holds its share of them.
FolderAnchor anchor_folder(const platform::DirReader& reader);

// Opens a folder's listing: by its name in `parent` when that is held, else by its path.
std::expected<platform::DirReader, int> open_folder(const FolderAnchor& parent, std::string path);

}  // namespace kelvo::streaming
