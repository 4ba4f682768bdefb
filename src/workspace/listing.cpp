/*
 * Orders workspace entries for the listing and writes them as one compact JSON array. Each object
 * carries name, relative_path, is_dir, the size entry from write_size_entry, then modified.
 */
#include "workspace/listing.h"

#include <algorithm>

#include "json/json_writer.h"
#include "platform/text.h"
#include "search/result.h"

namespace kelvo::workspace {

bool compare_workspace_entries(const WorkspaceEntry& a, const WorkspaceEntry& b) noexcept {
    // Any folder sorts before any non-folder.
    if (a.is_dir != b.is_dir) return a.is_dir;
    const std::string_view x = a.relative_path, y = b.relative_path;
    const std::size_t common = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto cx = static_cast<unsigned char>(platform::ascii_lower(x[i]));
        const auto cy = static_cast<unsigned char>(platform::ascii_lower(y[i]));
        if (cx != cy) return cx < cy;
    }
    // "a" sorts before "ab", a path before a longer one it begins. "Ab" and "ab" fold equal and
    // are the same length, so the plain byte comparison decides, putting "Ab" (0x41) first.
    if (x.size() != y.size()) return x.size() < y.size();
    return x < y;
}

void write_workspace_entries(std::span<const WorkspaceEntry> entries, std::string& out) {
    // Keys and punctuation take about 70 bytes an entry; growing a multi-megabyte answer by
    // doubling would copy it over and over.
    std::size_t estimate = 2;
    // About 80 bytes of keys and punctuation per entry plus its strings, with 2 for the brackets,
    // reserved once up front.
    for (const WorkspaceEntry& e : entries)
        estimate += 80 + e.name.size() + e.relative_path.size() + e.modified.size();
    out.reserve(out.size() + estimate);
    out.push_back('[');
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const WorkspaceEntry& e = entries[i];
        if (i != 0) out.push_back(',');
        out.append("{\"name\":");
        json::append_json_string(out, e.name);
        out.append(",\"relative_path\":");
        json::append_json_string(out, e.relative_path);
        out.append(",\"is_dir\":");
        json::append_json_bool(out, e.is_dir);
        search::write_size_entry(out, e.size);
        out.append(",\"modified\":");
        json::append_json_string(out, e.modified);
        out.push_back('}');
    }
    out.push_back(']');
}

}  // namespace kelvo::workspace
