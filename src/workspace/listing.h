#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kelvo::workspace {

// One file or folder below a workspace root. Field order is the JSON key order.
struct WorkspaceEntry {
    std::string name;           // invalid UTF-8 replaced by U+FFFD
    std::string relative_path;  // names joined with "/", same replacement
    bool is_dir = false;        // links followed: a link to a folder is a folder
    std::uint64_t size = 0;     // 0 for folders
    std::string modified;       // whole Unix seconds as decimal text, "0" before 1970

    bool operator==(const WorkspaceEntry&) const = default;
};

// Folders before everything else; then the relative paths compared byte by byte with A-Z
// read as a-z, a path before any longer one that it begins; paths equal that way by their
// own bytes, so the order never depends on the order the walk met them in.
bool compare_workspace_entries(const WorkspaceEntry& a, const WorkspaceEntry& b) noexcept;

// Appends the compact JSON array of the entries.
void write_workspace_entries(std::span<const WorkspaceEntry> entries, std::string& out);

}  // namespace kelvo::workspace
