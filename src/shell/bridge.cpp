/*
 * Carries each script message from the page to a handler and its answer back. attach injects the
 * key-bearing script into the program's own top-frame pages and listens on the message handler; it
 * must run before any call, since dispatch reads the view it stores. dispatch wraps the reply in a
 * responder and refuses a call unless the view shows the program's own page and the message is a
 * string. It then parses the call against the key and routes it, by route_call and the grants, to
 * the command handler, the dialogs, the previews or the window operations.
 */
#include "shell/bridge.h"

#include "app/bridge_call.h"
#include "shell/bridge_script.h"
#include "shell/dialogs.h"
#include "shell/page_channel.h"
#include "shell/page_responder.h"
#include "shell/page_scheme.h"

namespace kelvo::shell {

namespace {

// Merges the lambdas below into one visitor, so std::visit can take each kind of route.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

void Bridge::attach(WebKitUserContentManager* manager, WebKitWebView* view) {
    view_ = view;
    // Only pages under the program's origin get the script; the list ends with a null, and allow
    // must live until the script is made.
    const std::string allow = std::string(PAGE_ORIGIN) + "/*";
    const char* allow_list[] = {allow.c_str(), nullptr};
    const auto source = bridge_script(key_);
    g_autoptr(WebKitUserScript) script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(manager, script);

    const std::string handler(MESSAGE_HANDLER);
    // The detailed signal name passes only this handler's messages; `this` is the user data, so
    // the bridge must outlive the manager's signals.
    g_signal_connect(manager, ("script-message-with-reply-received::" + handler).c_str(),
                     G_CALLBACK(&Bridge::on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler.c_str(),
                                                                           nullptr);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* value,
                            WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<Bridge*>(self)->dispatch(value, reply);
    // TRUE claims the message: its reply is sent through the responder, possibly after this
    // returns.
    return TRUE;
}

void Bridge::dispatch(JSCValue* value, WebKitScriptMessageReply* reply) {
    // Shared because a dialog or command may answer after dispatch returns; the reply is bound to
    // the calling value's JavaScript context.
    auto responder = std::make_shared<PageResponder>(
        queue_, std::make_unique<ReplyHandle>(reply, jsc_value_get_context(value)));
    const char* uri = webkit_web_view_get_uri(view_);
    // The check uses the view's current address, so a call is refused before any parsing if the
    // view has left the program's page.
    if (uri == nullptr || !is_own_page(uri) || !jsc_value_is_string(value)) {
        responder->reject("Calls are accepted from the program's own page only");
        return;
    }
    // Taken with its length, so that a NUL inside the text is refused instead of cutting it.
    g_autoptr(GBytes) bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // The string's own terminator, where the conversion counts it, is no part of the text.
    if (data != nullptr && size > 0 && data[size - 1] == '\0') --size;
    auto call = parse_page_call(std::string_view(data == nullptr ? "" : data, size), key_);
    if (!call) {
        responder->reject(call.error());
        return;
    }
    std::visit(Overloaded{
                   [&](const ToCommand&) {
                       InvokeCall invoke{std::move(call->command), std::move(call->args), responder,
                                         make_channel_resolver(queue_)};
                       // Copied before invoke is moved into the handler, so the rejection can
                       // still name the command.
                       const std::string name = invoke.command;
                       if (handler_ == nullptr || !handler_(std::move(invoke))) {
                           responder->reject("Command " + name + " not found");
                       }
                   },
                   [&](const ToOperation& route) {
                       if (route.operation.plugin == "dialog") {
                           if (!dialogs_) {
                               responder->reject(call->command + " not found");
                               return;
                           }
                           show_dialog(window_, route.operation.operation, call->args, responder);
                           return;
                       }
                       // Only previews get a channel resolver; both these answer at once, with a
                       // value or an error text.
                       auto answer =
                           route.operation.plugin == "preview"
                               ? previews_.perform(route.operation.operation, call->args,
                                                   make_channel_resolver(queue_))
                               : window_operations_.perform(route.operation.operation, call->args);
                       if (answer) {
                           responder->resolve(std::move(*answer));
                       } else {
                           responder->reject(std::move(answer.error()));
                       }
                   },
                   [&](const Refused& refused) { responder->reject(refused.error); },
               },
               route_call(call->command, grants_));
}

}  // namespace kelvo::shell
