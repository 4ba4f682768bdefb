#include "streaming/progress_flusher.h"

#include <algorithm>
#include <span>

namespace kelvo::streaming {

std::expected<void, std::string> flush_progress(Channel& channel, std::vector<std::string>& started,
                                                std::vector<std::string>& finished,
                                                search::MatchRecords& matches,
                                                std::uint64_t scanned_folders,
                                                std::uint64_t total_results) {
    std::expected<void, std::string> outcome;
    // Every message but the last is a full one; the folder lists ride on the first.
    std::size_t first = 0;
    std::span<const std::string> started_part(started), finished_part(finished);
    do {
        const std::size_t take = std::min(matches.size() - first, PROGRESS_BATCH_LIMIT);
        outcome = channel.send(progress_json(started_part, finished_part, matches, first, take,
                                             scanned_folders, total_results));
        if (!outcome) break;
        first += take;
        started_part = {};
        finished_part = {};
    } while (first < matches.size());
    started.clear();
    finished.clear();
    matches.clear();
    return outcome;
}

std::expected<void, std::string> ProgressBatcher::flush() {
    return flush_progress(channel_, started_, finished_, matches_, scanned_folders_,
                          total_results_);
}

std::expected<void, std::string> ProgressBatcher::on_progress(ProgressEvent report, SteadyTime at) {
    const auto decision = schedule_.on_report(
        report.started_folders.size() + report.finished_folders.size(), report.entries.size(), at);
    // Pending since an interval before this report: out with the counts they came with.
    if (decision.quiet_flush_first && has_pending()) {
        if (auto sent = flush(); !sent) return sent;
    }
    const auto append = [](std::vector<std::string>& pending, std::vector<std::string>& incoming) {
        if (pending.empty()) {
            pending = std::move(incoming);
        } else {
            pending.insert(pending.end(), std::make_move_iterator(incoming.begin()),
                           std::make_move_iterator(incoming.end()));
        }
    };
    append(started_, report.started_folders);
    append(finished_, report.finished_folders);
    matches_.append(std::move(report.entries));
    scanned_folders_ = report.scanned_folders;
    total_results_ = report.total_results;
    if (decision.flush) return flush();
    return {};
}

std::expected<void, std::string> ProgressBatcher::on_completed(const CompletedEvent& report,
                                                               SteadyTime at) {
    if (auto quiet = on_quiet(at); !quiet) return quiet;
    if (has_pending()) {
        scanned_folders_ = report.scanned_folders;
        total_results_ = report.total_results;
        if (auto sent = flush(); !sent) return sent;
    }
    return send_stream_event(channel_, report);
}

std::expected<void, std::string> ProgressBatcher::on_quiet(SteadyTime now) {
    if (!schedule_.take_quiet_flush(now) || !has_pending()) return {};
    return flush();
}

std::expected<void, std::string> ProgressBatcher::on_gone() {
    if (!has_pending()) return {};
    return flush();
}

std::expected<void, std::string> progress_flusher(StreamEventQueue::Receiver receiver,
                                                  std::chrono::nanoseconds interval,
                                                  std::shared_ptr<Channel> channel,
                                                  SteadyTime start) {
    ProgressBatcher batcher(*channel, interval, start);
    for (;;) {
        // With nothing pending there is no deadline, but the queue is still looked at every
        // interval for reports the run did not wake this thread for.
        const SteadyTime deadline =
            batcher.quiet_deadline().value_or(std::chrono::steady_clock::now() + interval);
        auto received = receiver.receive_until(deadline);
        switch (received.status) {
            case StreamEventQueue::Status::item: {
                TimedEvent& timed = *received.item;
                if (auto* completed = std::get_if<CompletedEvent>(&timed.event)) {
                    return batcher.on_completed(*completed, timed.at);
                }
                auto handled =
                    batcher.on_progress(std::move(std::get<ProgressEvent>(timed.event)), timed.at);
                if (!handled) return handled;
                break;
            }
            case StreamEventQueue::Status::timeout:
                if (auto handled = batcher.on_quiet(std::chrono::steady_clock::now()); !handled) {
                    return handled;
                }
                break;
            case StreamEventQueue::Status::disconnected:
                return batcher.on_gone();
        }
    }
}

}  // namespace kelvo::streaming
