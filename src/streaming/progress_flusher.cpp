#include "streaming/progress_flusher.h"

#include <algorithm>
#include <span>

namespace kelvo::streaming {

namespace {

// What one message takes on: at most PROGRESS_BATCH_BYTES of text, or a single larger item.
class MessageRoom {
  public:
    // The first of `items` that fit.
    std::span<const std::string> take(std::span<const std::string> items) {
        std::size_t n = 0;
        while (n < items.size() && fits(items[n].size())) add(items[n++].size());
        return items.first(n);
    }
    // How many of `matches` from `first` on fit, PROGRESS_BATCH_LIMIT at most.
    std::size_t take(const search::MatchRecords& matches, std::size_t first) {
        std::size_t n = 0;
        while (first + n < matches.size() && n < PROGRESS_BATCH_LIMIT &&
               fits(matches.record(first + n).size())) {
            add(matches.record(first + n++).size());
        }
        return n;
    }

  private:
    bool fits(std::size_t bytes) const {
        return items_ == 0 || bytes_ + bytes <= PROGRESS_BATCH_BYTES;
    }
    void add(std::size_t bytes) {
        bytes_ += bytes;
        ++items_;
    }

    std::size_t bytes_ = 0;
    std::size_t items_ = 0;
};

}  // namespace

std::expected<void, std::string> flush_progress(Channel& channel, std::vector<std::string>& started,
                                                std::vector<std::string>& finished,
                                                search::MatchRecords& matches,
                                                std::uint64_t scanned_folders,
                                                std::uint64_t total_results) {
    std::expected<void, std::string> outcome;
    // The folder lists, then the matches, as many to a message as fit: normally one message
    // takes both lists and up to 256 matches, and every further one 256 more. All of started
    // goes before all of finished, so a folder listed in both ends finished.
    std::span<const std::string> started_left(started), finished_left(finished);
    std::size_t first = 0;
    do {
        MessageRoom room;
        const auto started_part = room.take(started_left);
        const bool started_done = started_part.size() == started_left.size();
        const auto finished_part = started_done ? room.take(finished_left) : finished_left.first(0);
        const bool lists_done = started_done && finished_part.size() == finished_left.size();
        const std::size_t take = lists_done ? room.take(matches, first) : 0;
        outcome = channel.send(progress_json(started_part, finished_part, matches, first, take,
                                             scanned_folders, total_results));
        if (!outcome) break;
        started_left = started_left.subspan(started_part.size());
        finished_left = finished_left.subspan(finished_part.size());
        first += take;
    } while (!started_left.empty() || !finished_left.empty() || first < matches.size());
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
    const auto decision =
        schedule_.on_report(report.started_folders.size() + report.finished_folders.size(),
                            report.entries.size(), report.text_bytes(), at);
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
