#include "streaming/slow_round.h"

#include <fmt/format.h>
#include <unistd.h>

#include "platform/text.h"
#include "platform/unique_fd.h"

namespace kelvo::streaming {

std::string slow_round_line(const SlowRound& round) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(round.scan_time);
    std::string sample;
    const std::size_t shown = std::min<std::size_t>(round.started.size(), 3);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i != 0) sample.append(" | ");
        platform::append_lossy_utf8(sample, round.started[i]);
    }
    if (shown == 0) sample = "<none>";
    return fmt::format(
        "[search-stream] slow round run_id={} elapsed_ms={} round_folders={} queue_after={} "
        "scanned_folders={} total_results={} sample={}\n",
        round.run_id, ms.count(), round.started.size(), round.queue_after, round.scanned_folders,
        round.total_results, sample);
}

void write_slow_round_line(const SlowRound& round) {
    const std::string line = slow_round_line(round);
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = platform::retry_eintr(
            [&] { return ::write(STDERR_FILENO, line.data() + done, line.size() - done); });
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace kelvo::streaming
