#pragma once

#include <webkit2/webkit2.h>

namespace kelvo::shell {

// Ends the page's process once the web view has reported it unresponsive for FROZEN_SECONDS
// without a break, so a page caught in an endless script does not take the window, its own
// close button included, with it. The end reaches the web view's "web-process-terminated" as
// one asked for through the API; `claim_end` tells it apart from the program's other such ends.
class FrozenPageWatch {
  public:
    // The web view itself marks its process unresponsive only after it has left a message
    // unanswered for 3 s, so a page is ended after at least 13 s of standing still. A page doing
    // real work stalls for far less (its heavy parsing runs in workers), even on a machine whose
    // every processor is busy; a user facing a dead window will not wait much longer.
    static constexpr guint FROZEN_SECONDS = 10;

    explicit FrozenPageWatch(WebKitWebView* view);
    ~FrozenPageWatch();
    FrozenPageWatch(const FrozenPageWatch&) = delete;
    FrozenPageWatch& operator=(const FrozenPageWatch&) = delete;

    // To be called when the page's process has ended, whatever the reason: true when this watch
    // ended it. Forgets a pending end, since a new process starts answering afresh.
    bool claim_end() noexcept;

  private:
    static void on_responsiveness(GObject*, GParamSpec*, gpointer self);
    static gboolean on_frozen(gpointer self);
    void stop_timer() noexcept;

    WebKitWebView* view_;
    guint timer_ = 0;
    bool ended_ = false;
};

}  // namespace kelvo::shell
