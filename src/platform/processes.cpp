/*
 * Reads /proc to find a parent's running children by name and to measure a process's resident
 * memory. Both go through read_process_file, which reads a small /proc file whole, and number_at,
 * which parses space-separated integers from a moving offset. status_of uses these two to take the
 * name, state, parent and start time from a process's stat line. child_processes_named scans every
 * numeric entry of /proc, keeps the matches and orders them by start time. A process that vanishes
 * during the scan fails its read and is skipped.
 */
#include "platform/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <utility>

#include "platform/unique_fd.h"

namespace kelvo::platform {
namespace {

// The text of a small file of /proc, whose size the system gives as 0.
std::optional<std::string> read_process_file(const std::string& path) {
    const UniqueFd file(retry_eintr([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
    // An open or read failure, as when the process has already exited, gives nothing.
    if (!file) return std::nullopt;
    std::string text;
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t n =
            retry_eintr([&] { return ::read(file.get(), buffer.data(), buffer.size()); });
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
}

// Skips spaces, then leaves `at` just past the number; on failure `at` stays past the spaces and
// nothing is returned.
std::optional<long long> number_at(std::string_view text, std::size_t& at) {
    while (at < text.size() && text[at] == ' ') ++at;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    at = static_cast<std::size_t>(end - text.data());
    return value;
}

struct ProcessStatus {
    std::string name;
    char state;
    pid_t parent;
    // The 22nd stat field, the start time since boot, used here only for ordering.
    long long start;
};

// "pid (name) state ppid ...": the name may hold spaces and parentheses, so it ends at the last
// ")".
std::optional<ProcessStatus> status_of(std::string_view pid) {
    const auto stat = read_process_file("/proc/" + std::string(pid) + "/stat");
    if (!stat) return std::nullopt;
    const auto open = stat->find('(');
    const auto close = stat->rfind(')');
    // Requiring close + 4 within the text keeps the state at close + 2 and the parent's offset
    // inside it.
    if (open == std::string::npos || close == std::string::npos || close < open ||
        close + 4 > stat->size())
        return std::nullopt;
    const char state = (*stat)[close + 2];
    std::size_t at = close + 4;  // past ") S "
    const auto parent = number_at(*stat, at);
    if (!parent) return std::nullopt;
    // The start time is the 22nd field, the parent the 4th.
    std::optional<long long> start;
    // Eighteen reads, fields 5 to 22; each overwrites `start`, so only field 22 is kept.
    for (int field = 5; field <= 22; ++field) {
        start = number_at(*stat, at);
        if (!start) return std::nullopt;
    }
    return ProcessStatus{stat->substr(open + 1, close - open - 1), state,
                         static_cast<pid_t>(*parent), *start};
}

bool is_number(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::vector<pid_t> child_processes_named(pid_t parent, std::string_view name) {
    std::vector<std::pair<long long, pid_t>> found;
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr) return {};
    while (const dirent* entry = ::readdir(processes)) {
        const std::string_view pid = entry->d_name;
        // Skips /proc entries that are not process ids, such as "self".
        if (!is_number(pid)) continue;
        const auto status = status_of(pid);
        // One that has ended but is not reaped yet runs no more.
        if (!status || status->parent != parent || status->name != name || status->state == 'Z' ||
            status->state == 'X')
            continue;
        std::size_t at = 0;
        if (const auto value = number_at(pid, at))
            found.emplace_back(status->start, static_cast<pid_t>(*value));
    }
    ::closedir(processes);
    // Pairs sort by start time first, so the oldest comes first; equal start times fall back to
    // pid order.
    std::sort(found.begin(), found.end());
    std::vector<pid_t> children;
    for (const auto& [start, pid] : found) children.push_back(pid);
    return children;
}

std::optional<std::uint64_t> resident_memory_of(pid_t pid) {
    const auto statm = read_process_file("/proc/" + std::to_string(pid) + "/statm");
    if (!statm) return std::nullopt;
    std::size_t at = 0;
    const auto size = number_at(*statm, at);
    const auto resident = number_at(*statm, at);
    const long page = ::sysconf(_SC_PAGESIZE);
    // statm gives sizes in pages, and its second number is the resident set. Example: 2500
    // resident pages of 4096 bytes give 10,240,000 bytes.
    if (!size || !resident || *resident < 0 || page <= 0) return std::nullopt;
    return static_cast<std::uint64_t>(*resident) * static_cast<std::uint64_t>(page);
}

}  // namespace kelvo::platform
