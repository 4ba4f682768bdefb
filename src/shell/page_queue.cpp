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
    reply.push_back(ok ? '1' : '0');
    if (platform::is_valid_utf8(text)) {
        reply.append(text);
    } else {
        platform::append_lossy_utf8(reply, text);
    }
    g_autoptr(GBytes) bytes = g_bytes_new_static(reply.data(), reply.size());
    g_autoptr(JSCValue) value = jsc_value_new_string_from_bytes(context_.get(), bytes);
    webkit_script_message_reply_return_value(reply_.get(), value);
}

std::expected<void, std::string> PageQueue::send_message(std::uint64_t page, std::uint64_t channel,
                                                         std::string json) {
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

bool PageQueue::idle_on_main_thread() {
    if (!g_main_context_is_owner(g_main_context_default())) return false;
    if (deliveries_in_flight_ > 0 || !pending_.empty()) return false;
    std::lock_guard lock(mutex_);
    return incoming_.empty();
}

void PageQueue::push(Item item) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(std::move(item));
        wake = !wake_pending_;
        wake_pending_ = true;
    }
    // An idle source, never a direct call: a sender on the main thread must not re-enter.
    if (wake) g_idle_add_full(G_PRIORITY_DEFAULT, &PageQueue::on_wake, this, nullptr);
}

gboolean PageQueue::on_wake(gpointer self) {
    static_cast<PageQueue*>(self)->drain();
    return G_SOURCE_REMOVE;
}

void PageQueue::drain() {
    {
        std::lock_guard lock(mutex_);
        wake_pending_ = false;
        for (auto& item : incoming_) pending_.push_back(std::move(item));
        incoming_.clear();
    }
    std::string batch;
    const auto page = current_page();
    while (!pending_.empty()) {
        if (auto* message = std::get_if<Message>(&pending_.front())) {
            if (message->page == page && !closed_.load(std::memory_order_acquire)) {
                batch.push_back(batch.empty() ? '[' : ',');
                batch.push_back('[');
                json::append_json_uint(batch, message->channel);
                batch.push_back(',');
                batch.append(message->json);
                batch.push_back(']');
            }
            pending_.pop_front();
            continue;
        }
        flush(batch);
        if (deliveries_in_flight_ > 0) return;  // on_delivered resumes
        auto& answer = std::get<Answer>(pending_.front());
        answer.reply->send(answer.ok, answer.text);
        pending_.pop_front();
    }
    flush(batch);
}

void PageQueue::flush(std::string& batch) {
    if (batch.empty()) return;
    batch.push_back(']');
    deliver(std::exchange(batch, {}));
}

void PageQueue::deliver(std::string batch) {
    if (!platform::is_valid_utf8(batch)) batch = platform::to_lossy_utf8(batch);
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    g_variant_dict_insert_value(&args, "batch", g_variant_new_string(batch.c_str()));
    static const std::string body = deliver_call_body();
    ++deliveries_in_flight_;
    webkit_web_view_call_async_javascript_function(view_, body.c_str(), -1,
                                                   g_variant_dict_end(&args), nullptr, nullptr,
                                                   nullptr, &PageQueue::on_delivered, this);
}

void PageQueue::on_delivered(GObject* view, GAsyncResult* result, gpointer self) {
    auto* queue = static_cast<PageQueue*>(self);
    // A failed delivery (the page went away meanwhile) is dropped like the page's channels.
    g_autoptr(GError) error = nullptr;
    g_autoptr(JSCValue) value = webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(view), result, &error);
    if (--queue->deliveries_in_flight_ == 0) queue->drain();
}

}  // namespace kelvo::shell
