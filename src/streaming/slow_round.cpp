/*
 * Decides whether a round of folder steps was slow, and formats the line reported for it on
 * standard error. The scan time is the span the round's steps covered, counting overlapping steps
 * once and leaving out gaps between them. The line shows at most three of the round's started
 * folders.
 */
#include "streaming/slow_round.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "platform/standard_error.h"
#include "platform/text.h"

namespace kelvo::streaming {

std::optional<std::chrono::nanoseconds> slow_round_scan_time(std::span<const FolderScan> scans) {
    if (scans.empty()) return std::nullopt;
    auto first = scans.front().ran.began;
    auto last = scans.front().ran.ended;
    for (const FolderScan& scan : scans) {
        first = std::min(first, scan.ran.began);
        last = std::max(last, scan.ran.ended);
    }
    // Gaps only shorten it: most rounds are settled by their extent alone.
    if (!is_slow_round(last - first)) return std::nullopt;

    // Merges the steps' intervals in order of start. For example, steps [0,10], [5,20] and [30,40]
    // give 20 for the first two, then 10 for the last, so the scan time is 30 against an extent of
    // 40. The `>` makes steps that only touch merge.
    std::vector<StepTimes> times;
    times.reserve(scans.size());
    for (const FolderScan& scan : scans) times.push_back(scan.ran);
    std::ranges::sort(times, {}, &StepTimes::began);
    std::chrono::nanoseconds scanning{0};
    auto begun = times.front().began;
    auto reached = times.front().ended;
    for (const StepTimes& t : times) {
        if (t.began > reached) {
            scanning += reached - begun;
            begun = t.began;
        }
        reached = std::max(reached, t.ended);
    }
    scanning += reached - begun;
    if (!is_slow_round(scanning)) return std::nullopt;
    return scanning;
}

std::string slow_round_line(const SlowRound& round) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(round.scan_time);
    std::string sample;
    const std::size_t shown = std::min<std::size_t>(round.started.size(), 3);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i != 0) sample.append(" | ");
        platform::append_lossy_utf8(sample, round.started[i]);
    }
    // An empty round still gets a sample field.
    if (shown == 0) sample = "<none>";
    return fmt::format(
        "[search-stream] slow round run_id={} elapsed_ms={} round_folders={} queue_after={} "
        "scanned_folders={} total_results={} sample={}\n",
        round.run_id, ms.count(), round.started.size(), round.queue_after, round.scanned_folders,
        round.total_results, sample);
}

void write_slow_round_line(const SlowRound& round) {
    platform::write_to_standard_error(slow_round_line(round));
}

}  // namespace kelvo::streaming
