#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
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
//
// Messages reach the page in deliveries of a bounded size (or one larger message alone), a few
// under way at once, so the page runs no longer at a stretch than one takes and the web view
// holds no long queue of its own. What waits meanwhile is counted: a sender asks for room before
// it makes more, so a page slower than a search holds the search back instead of its messages
// piling up.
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
    // Any thread but the main one: waits at most `at_most` while the messages not yet run in the
    // page reach MAX_WAITING_BYTES; false when they still do.
    bool wait_for_room(std::chrono::milliseconds at_most);

    // Most bytes of messages in one delivery, unless a single message is larger.
    static constexpr std::size_t MAX_DELIVERY_BYTES = 1 << 20;
    // Deliveries under way at once: the next one waits in the page while it runs one, instead
    // of the page waiting a round trip for it.
    static constexpr int MAX_DELIVERIES = 4;
    static constexpr std::size_t MAX_WAITING_BYTES = 16 << 20;

    // The page now in the view; a new document (or a crashed one) ends the channels of the last.
    std::uint64_t current_page() const noexcept { return page_.load(std::memory_order_acquire); }
    void start_new_page() noexcept { page_.fetch_add(1, std::memory_order_acq_rel); }
    void close() noexcept;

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
    static void on_delivered(GObject* view, GAsyncResult* result, gpointer delivery_data);
    void drain();
    void deliver(std::string batch, std::size_t message_bytes);
    // Messages that have run in the page, or were dropped, no longer wait.
    void release(std::size_t message_bytes);
    bool idle_on_main_thread();

    WebKitWebView* view_;
    std::atomic<std::uint64_t> page_{0};
    std::atomic<bool> closed_{false};

    std::mutex mutex_;
    std::condition_variable room_;
    std::deque<Item> incoming_;      // guarded by mutex_
    bool wake_pending_ = false;      // guarded by mutex_
    std::size_t waiting_bytes_ = 0;  // guarded by mutex_: messages handed over, not yet run

    // Main thread only.
    std::deque<Item> pending_;
    int deliveries_ = 0;  // under way
};

}  // namespace kelvo::shell
