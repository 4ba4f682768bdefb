#include "shell/frozen_page_watch.h"

#include <utility>

namespace kelvo::shell {

FrozenPageWatch::FrozenPageWatch(WebKitWebView* view) : view_(view) {
    g_signal_connect(view_, "notify::is-web-process-responsive",
                     G_CALLBACK(&FrozenPageWatch::on_responsiveness), this);
}

FrozenPageWatch::~FrozenPageWatch() {
    stop_timer();
}

bool FrozenPageWatch::claim_end() noexcept {
    stop_timer();
    return std::exchange(ended_, false);
}

void FrozenPageWatch::on_responsiveness(GObject*, GParamSpec*, gpointer self) {
    auto* watch = static_cast<FrozenPageWatch*>(self);
    // Only an unbroken stretch counts: a page that answers again starts from nothing.
    watch->stop_timer();
    if (!webkit_web_view_get_is_web_process_responsive(watch->view_)) {
        watch->timer_ = g_timeout_add_seconds(FROZEN_SECONDS, &FrozenPageWatch::on_frozen, watch);
    }
}

gboolean FrozenPageWatch::on_frozen(gpointer self) {
    auto* watch = static_cast<FrozenPageWatch*>(self);
    watch->timer_ = 0;
    // Set first: the web view may report the end before the call returns.
    watch->ended_ = true;
    webkit_web_view_terminate_web_process(watch->view_);
    return G_SOURCE_REMOVE;
}

void FrozenPageWatch::stop_timer() noexcept {
    if (timer_ != 0) g_source_remove(std::exchange(timer_, 0));
}

}  // namespace kelvo::shell
