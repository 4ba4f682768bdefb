#include "shell/web_process_watch.h"

#include <utility>

#include "platform/processes.h"

namespace kelvo::shell {

namespace {

using Clock = std::chrono::steady_clock;

// How often the watch looks: memory is read every time, and a question goes out once the last
// one has been answered for a second.
constexpr guint TICK_MS = 250;
constexpr auto ASK_EVERY = std::chrono::seconds(1);
// The question runs in a script world of its own, where nothing of the page's can see or change
// it.
constexpr const char* WATCH_WORLD = "kelvo-web-process-watch";

}  // namespace

struct WebProcessWatch::Liveness {
    WebProcessWatch* watch;
};

struct WebProcessWatch::Ping {
    std::shared_ptr<Liveness> liveness;
    std::uint64_t generation;
};

WebProcessWatch::WebProcessWatch(WebKitWebView* view, Limits limits)
    : view_(view), limits_(limits), liveness_(std::make_shared<Liveness>(Liveness{this})) {}

WebProcessWatch::~WebProcessWatch() {
    liveness_->watch = nullptr;
    stop();
}

void WebProcessWatch::watch(pid_t pid) {
    stop();
    ended_.reset();
    pid_ = pid;
    ++generation_;
    asked_.reset();
    answered_ = Clock::now();
    timer_ = g_timeout_add(TICK_MS, &WebProcessWatch::on_tick, this);
}

std::optional<WatchedEnd> WebProcessWatch::claim_end() noexcept {
    stop();
    pid_ = 0;
    return std::exchange(ended_, std::nullopt);
}

gboolean WebProcessWatch::on_tick(gpointer self) {
    static_cast<WebProcessWatch*>(self)->tick();
    return G_SOURCE_CONTINUE;
}

void WebProcessWatch::tick() {
    if (pid_ > 0) {
        const auto held = platform::resident_memory_of(pid_);
        if (held && *held > limits_.memory_bytes) return end(WatchedEnd::over_memory);
    }
    const auto now = Clock::now();
    if (asked_) {
        if (now - *asked_ > limits_.silence) end(WatchedEnd::stood_still);
        return;
    }
    if (now - answered_ >= ASK_EVERY) ask();
}

void WebProcessWatch::ask() {
    asked_ = Clock::now();
    auto* ping = new Ping{liveness_, generation_};
    webkit_web_view_evaluate_javascript(view_, "0", -1, WATCH_WORLD, nullptr, nullptr,
                                        &WebProcessWatch::on_answer, ping);
}

void WebProcessWatch::on_answer(GObject* view, GAsyncResult* result, gpointer token) {
    const std::unique_ptr<Ping> ping(static_cast<Ping*>(token));
    g_autoptr(GError) error = nullptr;
    // Whatever the answer, even an error, the process gave it.
    if (JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
        g_object_unref(value);
    }
    auto* watch = ping->liveness->watch;
    if (watch == nullptr || ping->generation != watch->generation_) return;
    watch->asked_.reset();
    watch->answered_ = Clock::now();
}

void WebProcessWatch::end(WatchedEnd why) {
    stop();
    // Set first: the web view may report the end before the call returns.
    ended_ = why;
    if (on_end_) {
        on_end_(why);
        return;
    }
    webkit_web_view_terminate_web_process(view_);
}

void WebProcessWatch::stop() noexcept {
    if (timer_ != 0) g_source_remove(std::exchange(timer_, 0));
    ++generation_;
    asked_.reset();
}

}  // namespace kelvo::shell
