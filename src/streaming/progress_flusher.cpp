#include "streaming/progress_flusher.h"

#include <algorithm>
#include <span>

namespace kelvo::streaming {

std::expected<void, std::string> flush_progress(Channel& channel, std::vector<std::string>& started,
                                                std::vector<std::string>& finished,
                                                std::vector<search::SearchResult>& matches,
                                                std::uint64_t scanned_folders,
                                                std::uint64_t total_results) {
    std::expected<void, std::string> outcome;
    // Every message but the last is a full one; the folder lists ride on the first.
    std::span<const search::SearchResult> rest(matches);
    std::span<const std::string> started_part(started), finished_part(finished);
    do {
        const std::size_t take = std::min(rest.size(), PROGRESS_BATCH_LIMIT);
        outcome = channel.send(progress_json(started_part, finished_part, rest.first(take),
                                             scanned_folders, total_results));
        if (!outcome) break;
        rest = rest.subspan(take);
        started_part = {};
        finished_part = {};
    } while (!rest.empty());
    started.clear();
    finished.clear();
    matches.clear();
    return outcome;
}

std::expected<void, std::string> ProgressBatcher::flush(SteadyTime now) {
    auto sent =
        flush_progress(channel_, started_, finished_, matches_, scanned_folders_, total_results_);
    if (sent) last_flush_ = now;
    return sent;
}

std::expected<void, std::string> ProgressBatcher::on_progress(ProgressEvent report,
                                                              SteadyTime now) {
    const auto append = [](auto& pending, auto& incoming) {
        if (pending.empty()) {
            pending = std::move(incoming);
        } else {
            pending.insert(pending.end(), std::make_move_iterator(incoming.begin()),
                           std::make_move_iterator(incoming.end()));
        }
    };
    append(started_, report.started_folders);
    append(finished_, report.finished_folders);
    append(matches_, report.entries);
    scanned_folders_ = report.scanned_folders;
    total_results_ = report.total_results;
    const bool folders_full = started_.size() + finished_.size() >= PROGRESS_BATCH_LIMIT;
    const bool matches_full = matches_.size() >= PROGRESS_BATCH_LIMIT;
    if (folders_full || matches_full || now - last_flush_ >= interval_) return flush(now);
    return {};
}

std::expected<void, std::string> ProgressBatcher::on_completed(const CompletedEvent& report) {
    if (has_pending()) {
        scanned_folders_ = report.scanned_folders;
        total_results_ = report.total_results;
        if (auto sent = flush(last_flush_); !sent) return sent;
    }
    return send_stream_event(channel_, report);
}

std::expected<void, std::string> ProgressBatcher::on_quiet(SteadyTime now) {
    if (!has_pending()) return {};
    return flush(now);
}

std::expected<void, std::string> progress_flusher(StreamEventQueue::Receiver receiver,
                                                  std::chrono::nanoseconds interval,
                                                  std::shared_ptr<Channel> channel,
                                                  const SteadyClock& clock) {
    ProgressBatcher batcher(*channel, interval, clock());
    for (;;) {
        auto received = receiver.receive_for(interval);
        switch (received.status) {
            case StreamEventQueue::Status::item: {
                StreamEvent& event = *received.item;
                if (auto* completed = std::get_if<CompletedEvent>(&event)) {
                    return batcher.on_completed(*completed);
                }
                auto handled =
                    batcher.on_progress(std::move(std::get<ProgressEvent>(event)), clock());
                if (!handled) return handled;
                break;
            }
            case StreamEventQueue::Status::timeout:
                if (auto handled = batcher.on_quiet(clock()); !handled) return handled;
                break;
            case StreamEventQueue::Status::disconnected:
                return batcher.on_quiet(clock());
        }
    }
}

}  // namespace kelvo::streaming
