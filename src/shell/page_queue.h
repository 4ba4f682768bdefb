#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "shell/glib_owner.h"

namespace kelvo::shell {

// The pending answer of one page call. Used and released on the main thread only.
class ReplyHandle {
  public:
    ReplyHandle(WebKitScriptMessageReply* reply, JSCContext* context);
    ~ReplyHandle();
    ReplyHandle(const ReplyHandle&) = delete;
    ReplyHandle& operator=(const ReplyHandle&) = delete;

    void send(bool ok, std::string_view text);

  private:
    GlibOwner<WebKitScriptMessageReply, &webkit_script_message_reply_unref> reply_;
    GlibOwner<JSCContext> context_;
};

// The one main-thread queue through which channel messages and answers reach the page, in the
// order in which back-end threads handed them over. An answer waits until the messages queued
// before it have run in the page, so a search's last message arrives before its answer.
class PageQueue {
  public:
    explicit PageQueue(WebKitWebView* view) : view_(view) {}
    PageQueue(const PageQueue&) = delete;
    PageQueue& operator=(const PageQueue&) = delete;

    // Any thread. Fails once the page that made the channel is gone.
    std::expected<void, std::string> send_message(std::uint64_t page, std::uint64_t channel,
                                                  std::string json);
    // Any thread.
    void answer(std::unique_ptr<ReplyHandle> reply, bool ok, std::string text);

    // The page now in the view; a new document (or a crashed one) ends the channels of the last.
    std::uint64_t current_page() const noexcept { return page_.load(std::memory_order_acquire); }
    void start_new_page() noexcept { page_.fetch_add(1, std::memory_order_acq_rel); }
    void close() noexcept { closed_.store(true, std::memory_order_release); }

  private:
    struct Message {
        std::uint64_t page;
        std::uint64_t channel;
        std::string json;
    };
    struct Answer {
        std::unique_ptr<ReplyHandle> reply;
        bool ok;
        std::string text;
    };
    using Item = std::variant<Message, Answer>;

    void push(Item item);
    static gboolean on_wake(gpointer self);
    static void on_delivered(GObject* view, GAsyncResult* result, gpointer self);
    void drain();
    // Closes an open batch of messages and hands it to the page; an empty one is not sent.
    void flush(std::string& batch);
    void deliver(std::string batch);
    bool idle_on_main_thread();

    WebKitWebView* view_;
    std::atomic<std::uint64_t> page_{0};
    std::atomic<bool> closed_{false};

    std::mutex mutex_;
    std::deque<Item> incoming_;  // guarded by mutex_
    bool wake_pending_ = false;  // guarded by mutex_

    // Main thread only.
    std::deque<Item> pending_;
    int deliveries_in_flight_ = 0;
};

}  // namespace kelvo::shell
