/*
 * Parses mountinfo text into lists of mount points: either all of them, or only those whose file
 * system type is not in the virtual list. It also lists this process's real mounts that are
 * readable folders. for_each_mount splits the text into lines and fields and hands each decoded
 * mount point, with its type, to a visitor. Both list functions then sort with "/" first and drop
 * duplicates. Malformed lines are skipped instead of failing the parse.
 */
#include "platform/mounts.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/stat.h"

namespace kelvo::platform {
namespace {

// The kernel's own file systems, and the desktop session's FUSE mounts (the document portal
// and GVfs under /run/user/UID), which show other places again rather than data of their own.
constexpr std::array<std::string_view, 26> VIRTUAL_FILE_SYSTEMS = {
    "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "ramfs", "cgroup", "cgroup2", "securityfs",
    "debugfs", "tracefs", "pstore", "bpf", "configfs", "fusectl", "mqueue", "hugetlbfs", "autofs",
    "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs", "squashfs",
    // the desktop session's own
    "fuse.portal", "fuse.gvfsd-fuse", "fuse.gvfs-fuse-daemon"};

// Mountinfo writes space, tab, newline and backslash as \ and three octal digits.
std::string decode_octal_escapes(std::string_view field) {
    // A backslash is decoded only when three octal digits follow it; otherwise it is copied as it
    // stands. Example: "\040" gives 0*64 + 4*8 + 0 = 32, a space.
    const auto oct = [&](std::size_t k) { return field[k] >= '0' && field[k] <= '7'; };
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && oct(i + 1) && oct(i + 2) && oct(i + 3)) {
            out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                            (field[i + 3] - '0')));
            // Skips the three digits; the loop's ++i then steps past the last one.
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    // Runs of spaces count as one separator, and leading or trailing spaces yield no empty field.
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// Each line's mount point, decoded, and its file system type.
template <typename Visit>
void for_each_mount(std::string_view mountinfo, Visit visit) {
    while (!mountinfo.empty()) {
        const auto eol = mountinfo.find('\n');
        const std::string_view line = mountinfo.substr(0, eol);
        // A last line without a newline is still visited; an empty line has no fields and is
        // skipped below.
        mountinfo = eol == std::string_view::npos ? std::string_view{} : mountinfo.substr(eol + 1);
        // id parent major:minor root mount-point options [optional...] - type source super
        const auto fields = split_fields(line);
        // The count of optional fields varies, so the type is found as the field after the lone
        // "-"; fields[4] is the mount point.
        const auto dash = std::find(fields.begin(), fields.end(), std::string_view("-"));
        if (fields.size() < 5 || dash == fields.end() || std::next(dash) == fields.end()) continue;
        visit(decode_octal_escapes(fields[4]), *std::next(dash));
    }
}

void sort_root_first(std::vector<std::string>& points) {
    std::ranges::sort(points, [](const std::string& a, const std::string& b) {
        // When exactly one of the two is "/", that decides the order, so "/" precedes everything;
        // otherwise plain byte order.
        if ((a == "/") != (b == "/")) return a == "/";
        return a < b;
    });
    // std::unique removes only adjacent repeats, and the sort has made every duplicate adjacent,
    // such as a point mounted over twice.
    points.erase(std::unique(points.begin(), points.end()), points.end());
}

}  // namespace

std::vector<std::string> real_mount_points(std::string_view mountinfo) {
    std::vector<std::string> points;
    for_each_mount(mountinfo, [&](std::string point, std::string_view type) {
        if (std::ranges::find(VIRTUAL_FILE_SYSTEMS, type) != VIRTUAL_FILE_SYSTEMS.end()) return;
        points.push_back(std::move(point));
    });
    sort_root_first(points);
    return points;
}

std::vector<std::string> all_mount_points(std::string_view mountinfo) {
    std::vector<std::string> points;
    for_each_mount(mountinfo, [&](std::string point, std::string_view) {
        points.push_back(std::move(point));
    });
    sort_root_first(points);
    return points;
}

std::vector<std::string> list_mount_roots() {
    std::ifstream in("/proc/self/mountinfo");
    // When the file cannot be opened the text is empty, and so is the result.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> roots = real_mount_points(text);
    // Drops points whose metadata cannot be read (links followed) or that are not folders.
    std::erase_if(roots, [](const std::string& p) {
        const auto m = path_metadata(p, FollowLinks::yes);
        return !m || !m->is_directory();
    });
    return roots;
}

}  // namespace kelvo::platform
