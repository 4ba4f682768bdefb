#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <expected>
#include <memory>
#include <string>

#include "app/app_context.h"
#include "app/crash_window.h"
#include "dispatcher.h"
#include "shell/bridge.h"
#include "shell/color_scheme_follower.h"
#include "shell/page_queue.h"
#include "shell/preview_host.h"
#include "shell/web_process_watch.h"
#include "shell/window_operations.h"

namespace kelvo::shell {

using CommandHandler = Bridge::CommandHandler;

// What start-up hands to the shell before the application is built.
class AppBuilder {
  public:
    // The shell's defaults, among them a fresh bridge key.
    static std::expected<AppBuilder, std::string> with_defaults();

    void add_dialog_plugin() noexcept { dialog_plugin_ = true; }
    void set_command_handler(CommandHandler handler) noexcept { command_handler_ = handler; }
    // For the test executable only: lets WebKitWebDriver drive the window.
    void allow_automation() noexcept { automation_ = true; }

  private:
    explicit AppBuilder(std::string key) : bridge_key_(std::move(key)) {}
    friend class Application;

    std::string bridge_key_;
    bool dialog_plugin_ = false;
    CommandHandler command_handler_ = nullptr;  // the default recognises no name
    bool automation_ = false;
};

// The window "main" with its web view, made from the application context.
class Application {
  public:
    static std::expected<std::unique_ptr<Application>, std::string> build(
        AppBuilder builder, ApplicationContext context);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs until the window closes; the loop's exit code.
    int run_event_loop();

  private:
    Application(AppBuilder builder, ApplicationContext context);
    void create_window();
    void create_web_view();
    void load_start_page();

    static void on_destroy(GtkWidget*, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void on_web_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason,
                                    gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                      gpointer self);
    static WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer self);
    static gboolean on_window_mapped(GtkWidget*, GdkEvent*, gpointer);

    AppBuilder builder_;
    ApplicationContext context_;
    GtkWindow* window_ = nullptr;
    // The page's view, with a file's preview laid over it while one is open.
    GtkOverlay* overlay_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::shared_ptr<PageQueue> queue_;
    std::unique_ptr<WindowOperations> window_operations_;
    std::unique_ptr<PreviewHost> previews_;
    std::unique_ptr<Bridge> bridge_;
    std::unique_ptr<ColorSchemeFollower> color_scheme_;
    std::unique_ptr<WebProcessWatch> page_watch_;
    CrashWindow page_failures_;
};

}  // namespace kelvo::shell
