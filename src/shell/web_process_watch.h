#pragma once

#include <sys/types.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>

namespace kelvo::shell {

// Why the program ended a web view's process itself.
enum class WatchedEnd { stood_still, over_memory };

// Watches a web view's process from outside it and ends the process when it stops answering or
// holds too much memory, so a page caught in an endless script, or one that takes memory without
// ever yielding, cannot take the window (its own close button included) with it. Neither test
// relies on the process's own cooperation: the program asks it for a trivial answer every
// second, input or none, and reads its resident memory from the system four times a second
// (the web view's own memory check runs on the page's thread, which such a page holds). The end
// reaches the web view's "web-process-terminated" as one asked for through the API;
// `claim_end` tells it apart from the program's other such ends.
class WebProcessWatch {
  public:
    struct Limits {
        // The longest a process may leave the program's question unanswered.
        std::chrono::milliseconds silence;
        std::uint64_t memory_bytes;
    };

    WebProcessWatch(WebKitWebView* view, Limits limits);
    ~WebProcessWatch();
    WebProcessWatch(const WebProcessWatch&) = delete;
    WebProcessWatch& operator=(const WebProcessWatch&) = delete;

    // Starts watching the view's process, whose page has just been committed: `pid` is that
    // process when it is known (its memory is then watched too), 0 when not.
    void watch(pid_t pid);
    // The process watched, 0 when none is.
    pid_t process() const noexcept { return pid_; }

    // Has the process ended by `end` instead of through its view: the owner of a view that may
    // be driven by the test executable's driver takes the view away first (see PreviewHost). The
    // watch may be gone when `end` returns.
    void on_end(std::function<void(WatchedEnd)> end) { on_end_ = std::move(end); }

    // To be called when the view's process has ended, whatever the reason: why this watch ended
    // it, if it did. Stops watching until `watch` is called for the next process.
    std::optional<WatchedEnd> claim_end() noexcept;

  private:
    struct Liveness;
    struct Ping;
    static gboolean on_tick(gpointer self);
    static void on_answer(GObject* view, GAsyncResult* result, gpointer token);
    void tick();
    void ask();
    void end(WatchedEnd why);
    void stop() noexcept;

    WebKitWebView* view_;
    Limits limits_;
    pid_t pid_ = 0;
    guint timer_ = 0;
    // Pings of an earlier process, or of a watch gone meanwhile, answer nobody.
    std::shared_ptr<Liveness> liveness_;
    std::uint64_t generation_ = 0;
    std::optional<std::chrono::steady_clock::time_point> asked_;
    std::chrono::steady_clock::time_point answered_{};
    std::optional<WatchedEnd> ended_;
    std::function<void(WatchedEnd)> on_end_;
};

}  // namespace kelvo::shell
