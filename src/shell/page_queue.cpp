/*
 * Carries channel messages and call answers from any thread to the page. push adds items under the
 * mutex and schedules one idle on_wake, and drain on the main thread packs messages into
 * JavaScript deliveries, holding an answer back until earlier deliveries have run. Each delivery's
 * completion, in on_delivered, frees its bytes for waiting senders and drains again.
 * waiting_bytes_ counts message bytes from push until their delivery completes or they are
 * dropped.
 */
#include "shell/page_queue.h"

#include <utility>

#include "json/json_writer.h"
#include "platform/text.h"
#include "shell/bridge_script.h"

namespace kelvo::shell {

namespace {

std::string deliver_call_body() {
    return "window." + std::string(DELIVER_FUNCTION) + "(batch);";
}

}  // namespace

ReplyHandle::ReplyHandle(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(JSC_CONTEXT(g_object_ref(context))) {}

ReplyHandle::~ReplyHandle() = default;

void ReplyHandle::send(bool ok, std::string_view text) {
    std::string reply;
    reply.reserve(text.size() + 1);
    // The first character tells the page of success ('1') or failure ('0'); the text follows.
    reply.push_back(ok ? '1' : '0');
    if (platform::is_valid_utf8(text)) {
        reply.append(text);
    } else {
        // Invalid bytes are replaced lossily rather than sent as invalid UTF-8.
        platform::append_lossy_utf8(reply, text);
    }
    g_autoptr(GBytes) bytes = g_bytes_new_static(reply.data(), reply.size());
    g_autoptr(JSCValue) value = jsc_value_new_string_from_bytes(context_.get(), bytes);
    webkit_script_message_reply_return_value(reply_.get(), value);
}

std::expected<void, std::string> PageQueue::send_message(std::uint64_t page, std::uint64_t channel,
                                                         std::string json) {
    // Checked at send time, so a stale message is refused here; one already queued when the page
    // changes is dropped later in drain.
    if (closed_.load(std::memory_order_acquire) || page != current_page()) {
        return std::unexpected("The page that listened on this channel is gone");
    }
    push(Message{page, channel, std::move(json)});
    return {};
}

void PageQueue::answer(std::unique_ptr<ReplyHandle> reply, bool ok, std::string text) {
    // Synchronous commands answer on the main thread with nothing queued: no hop needed.
    if (idle_on_main_thread()) {
        reply->send(ok, text);
        return;
    }
    push(Answer{std::move(reply), ok, std::move(text)});
}

bool PageQueue::wait_for_room(std::chrono::milliseconds at_most) {
    std::unique_lock lock(mutex_);
    return room_.wait_for(lock, at_most, [&] {
        // Also true once closed, so no sender waits out its timeout after close.
        return waiting_bytes_ < MAX_WAITING_BYTES || closed_.load(std::memory_order_acquire);
    });
}

void PageQueue::close() noexcept {
    {
        std::lock_guard lock(mutex_);
        // Stored under the mutex so a waiter cannot check the flag, miss the notify and then
        // sleep.
        closed_.store(true, std::memory_order_release);
    }
    room_.notify_all();
}

bool PageQueue::idle_on_main_thread() {
    if (!g_main_context_is_owner(g_main_context_default())) return false;
    // Anything queued or under way means a direct reply could overtake it.
    if (deliveries_ > 0 || !pending_.empty()) return false;
    std::lock_guard lock(mutex_);
    return incoming_.empty();
}

void PageQueue::push(Item item) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (const auto* message = std::get_if<Message>(&item))
            waiting_bytes_ += message->json.size();
        incoming_.push_back(std::move(item));
        // Only the first push since the last drain schedules on_wake; later pushes are handled by
        // that same wake.
        wake = !wake_pending_;
        wake_pending_ = true;
    }
    // An idle source, never a direct call: a sender on the main thread must not re-enter.
    if (wake) g_idle_add_full(G_PRIORITY_DEFAULT, &PageQueue::on_wake, this, nullptr);
}

void PageQueue::release(std::size_t message_bytes) {
    if (message_bytes == 0) return;
    {
        std::lock_guard lock(mutex_);
        waiting_bytes_ -= message_bytes;
    }
    room_.notify_all();
}

gboolean PageQueue::on_wake(gpointer self) {
    static_cast<PageQueue*>(self)->drain();
    return G_SOURCE_REMOVE;
}

void PageQueue::drain() {
    {
        std::lock_guard lock(mutex_);
        wake_pending_ = false;
        // Moved out under the lock; the rest runs without it, so senders are not held up by
        // delivery.
        for (auto& item : incoming_) pending_.push_back(std::move(item));
        incoming_.clear();
    }
    std::string batch;
    std::size_t batch_bytes = 0;
    std::size_t dropped_bytes = 0;
    const auto send_batch = [&] {
        if (batch.empty()) return;
        batch.push_back(']');
        deliver(std::exchange(batch, {}), std::exchange(batch_bytes, 0));
    };
    const auto page = current_page();
    while (!pending_.empty()) {
        if (auto* message = std::get_if<Message>(&pending_.front())) {
            const std::size_t size = message->json.size();
            if (message->page != page || closed_.load(std::memory_order_acquire)) {
                dropped_bytes += size;
                pending_.pop_front();
                continue;
            }
            // A batch is closed before it would pass the limit; an empty batch takes any message,
            // so a message larger than MAX_DELIVERY_BYTES goes alone.
            if (!batch.empty() && batch_bytes + size > MAX_DELIVERY_BYTES) send_batch();
            // The rest goes once a delivery under way has run.
            if (batch.empty() && deliveries_ >= MAX_DELIVERIES) break;
            // A batch reads [[channel,json],...], e.g. [[3,{"a":1}],[5,2]] for messages on
            // channels 3 and 5.
            batch.push_back(batch.empty() ? '[' : ',');
            batch.push_back('[');
            json::append_json_uint(batch, message->channel);
            batch.push_back(',');
            batch.append(message->json);
            batch.push_back(']');
            batch_bytes += size;
            pending_.pop_front();
            continue;
        }
        // An answer goes once the messages before it have run in the page.
        send_batch();
        // The answer stays at the front until on_delivered drains again with nothing under way.
        if (deliveries_ > 0) break;
        auto& answer = std::get<Answer>(pending_.front());
        answer.reply->send(answer.ok, answer.text);
        pending_.pop_front();
    }
    send_batch();
    // Dropped messages never reach the page, so their bytes are freed here.
    release(dropped_bytes);
}

namespace {

struct Delivery {
    PageQueue* queue;
    std::size_t message_bytes;
};

}  // namespace

void PageQueue::deliver(std::string batch, std::size_t message_bytes) {
    if (!platform::is_valid_utf8(batch)) batch = platform::to_lossy_utf8(batch);
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    g_variant_dict_insert_value(&args, "batch", g_variant_new_string(batch.c_str()));
    // The call only reads its arguments and takes no reference: left floating they would never
    // be freed, and the program would keep every batch the page was ever sent.
    const GlibOwner<GVariant, &g_variant_unref> arguments(
        g_variant_ref_sink(g_variant_dict_end(&args)));
    static const std::string body = deliver_call_body();
    // Counted before the call so drain sees it as under way; on_delivered undoes it.
    ++deliveries_;
    webkit_web_view_call_async_javascript_function(
        view_, body.c_str(), -1, arguments.get(), nullptr, nullptr, nullptr,
        &PageQueue::on_delivered, new Delivery{this, message_bytes});
}

void PageQueue::on_delivered(GObject* view, GAsyncResult* result, gpointer delivery_data) {
    const std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(delivery_data));
    // A failed delivery (the page went away meanwhile) is dropped like the page's channels.
    g_autoptr(GError) error = nullptr;
    g_autoptr(JSCValue) value = webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(view), result, &error);
    PageQueue& queue = *delivery->queue;
    // The error is not examined: a failed delivery still ends, frees its bytes and lets the queue
    // go on.
    --queue.deliveries_;
    queue.release(delivery->message_bytes);
    queue.drain();
}

}  // namespace kelvo::shell
