#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "app/app_context.h"
#include "dispatcher.h"
#include "shell/page_queue.h"
#include "shell/preview_host.h"
#include "shell/window_operations.h"

namespace kelvo::shell {

// Carries the page's calls to the program's commands, the window operations and the dialogs,
// and their answers back. Only the program's own page holds the key; a call without it is
// refused before it reaches anything.
class Bridge {
  public:
    using CommandHandler = bool (*)(InvokeCall);

    // Without a handler no command name is known; without the dialog plug-in no dialog opens.
    Bridge(std::string key, const PermissionGrants& grants, std::shared_ptr<PageQueue> queue,
           WindowOperations& window_operations, PreviewHost& previews, GtkWindow* window,
           bool dialogs, CommandHandler handler)
        : key_(std::move(key)),
          grants_(grants),
          queue_(std::move(queue)),
          window_operations_(window_operations),
          previews_(previews),
          window_(window),
          dialogs_(dialogs),
          handler_(handler) {}

    // Injects the bridge script into the program's own pages and listens for their calls.
    void attach(WebKitUserContentManager* manager, WebKitWebView* view);

  private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self);
    void dispatch(JSCValue* value, WebKitScriptMessageReply* reply);

    std::string key_;
    const PermissionGrants& grants_;
    std::shared_ptr<PageQueue> queue_;
    WindowOperations& window_operations_;
    PreviewHost& previews_;
    GtkWindow* window_;
    bool dialogs_;
    CommandHandler handler_;
    WebKitWebView* view_ = nullptr;
};

}  // namespace kelvo::shell
