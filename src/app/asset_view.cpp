#include "app/asset_view.h"

#include <fcntl.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <optional>
#include <semaphore>
#include <utility>
#include <variant>

#include "platform/helper_process.h"
#include "platform/read_link.h"

namespace kelvo {
namespace {

using std::chrono::milliseconds;

// How each view's helper is run: its program, and what it may take before its answer.
struct ViewHelper {
    const char* program;
    const char* content_type;
    std::size_t max_output;
    milliseconds time_limit;
};

// A PNG of at most 2048 x 2048 pixels is at most 16 MiB, stored; the time is twice the helper's
// own limit on processor time, for a machine that is busy.
constexpr ViewHelper PICTURE_HELPER{"kelvo-svg-picture", "image/png", 32 * 1024 * 1024,
                                    milliseconds(30000)};
constexpr ViewHelper VIDEO_FRAMES_HELPER{"kelvo-video-frames", "application/json", 4096,
                                         milliseconds(12000)};

// Each helper may take a gigabyte at most; two at a time bound what a run of previews of hostile
// files can take together, and a preview closed meanwhile leaves the queue.
std::counting_semaphore<2> helper_turns(2);

// Holds one of the helpers' turns while a helper runs.
class HelperTurn {
  public:
    static std::optional<HelperTurn> wait(const std::function<bool()>& abandoned) {
        while (!helper_turns.try_acquire_for(milliseconds(50))) {
            if (abandoned && abandoned()) return std::nullopt;
        }
        return HelperTurn();
    }
    HelperTurn(HelperTurn&& other) noexcept : held_(std::exchange(other.held_, false)) {}
    HelperTurn(const HelperTurn&) = delete;
    HelperTurn& operator=(const HelperTurn&) = delete;
    HelperTurn& operator=(HelperTurn&&) = delete;
    ~HelperTurn() {
        if (held_) helper_turns.release();
    }

  private:
    HelperTurn() = default;
    bool held_ = true;
};

// A helper's own limits end it by a signal: processor time with SIGXCPU (or SIGKILL past the
// hard limit), memory with SIGABRT when the allocation that fails aborts it.
bool ended_by_its_limits(int signal) {
    return signal == SIGXCPU || signal == SIGKILL || signal == SIGABRT;
}

AssetAnswer failure_answer(const platform::HelperFailure& failure, HeaderList headers) {
    constexpr const char* TOO_COSTLY = "File too costly to preview";
    if (std::holds_alternative<platform::HelperTimedOut>(failure) ||
        std::holds_alternative<platform::HelperOutputTooLarge>(failure))
        return text_answer(std::move(headers), 413, TOO_COSTLY);
    if (const auto* killed = std::get_if<platform::HelperKilled>(&failure)) {
        if (ended_by_its_limits(killed->signal))
            return text_answer(std::move(headers), 413, TOO_COSTLY);
        return text_answer(std::move(headers), 422, "File could not be read");
    }
    if (const auto* exited = std::get_if<platform::HelperExited>(&failure);
        exited && exited->code == platform::HELPER_UNREADABLE_INPUT)
        return text_answer(std::move(headers), 422, "File could not be read");
    return text_answer(std::move(headers), 500, "The preview helper did not run");
}

const ViewHelper& helper_for(AssetView view) {
    return view == AssetView::picture ? PICTURE_HELPER : VIDEO_FRAMES_HELPER;
}

}  // namespace

std::optional<AssetView> asset_view_from_query(std::optional<std::string_view> query) {
    if (!query || query->empty()) return AssetView::bytes;
    if (*query == "picture") return AssetView::picture;
    if (*query == "video-frames") return AssetView::video_frames;
    return std::nullopt;
}

std::string own_program_folder() {
    const auto executable = platform::read_link_at(AT_FDCWD, "/proc/self/exe");
    if (!executable) return {};
    return executable->substr(0, executable->rfind('/'));
}

AssetAnswer answer_asset_view(AssetView view, platform::UniqueFd file, const AssetHelpers& helpers,
                              HeaderList headers) {
    const ViewHelper& helper = helper_for(view);
    const auto turn = HelperTurn::wait(helpers.abandoned);
    if (!turn) return failure_answer(platform::HelperAbandoned{}, std::move(headers));
    auto output = platform::run_helper({.program = helpers.folder + "/" + helper.program,
                                        .arguments = {},
                                        .input = file.get(),
                                        .max_output = helper.max_output,
                                        .time_limit = helper.time_limit,
                                        .abandoned = helpers.abandoned});
    if (!output) return failure_answer(output.error(), std::move(headers));
    AssetAnswer answer = text_answer(std::move(headers), 200, std::move(*output));
    answer.content_type = helper.content_type;
    return answer;
}

}  // namespace kelvo
