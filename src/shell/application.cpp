#include "shell/application.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "app/bridge_key.h"
#include "shell/asset_scheme.h"
#include "shell/navigation_guard.h"
#include "shell/page_failure_dialog.h"
#include "shell/page_scheme.h"
#include "shell/web_context.h"
#include "app/page_memory_limit.h"
#include "platform/memory.h"
#include "platform/processes.h"

namespace kelvo::shell {

namespace {

// Why the page's process ended, for the log; only ends that are failures are asked about.
const char* end_of_page_process(WebKitWebProcessTerminationReason reason,
                                std::optional<WatchedEnd> watched) {
    if (watched == WatchedEnd::stood_still) return "stood still and was ended";
    if (watched == WatchedEnd::over_memory || reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT)
        return "passed its memory limit";
    return "crashed";
}

// The system's name of the web view's content processes (their program's name, cut to 15).
constexpr std::string_view WEB_PROCESS_NAME = "WebKitWebProces";

// The web view reports an unanswered key or click after 3 s; a page has stood still for good
// once it has left the program's question unanswered for 10 s more. A page doing real work
// stalls for far less (its heavy parsing runs in workers), even on a machine whose every
// processor is busy; a user facing a dead window will not wait much longer.
constexpr std::chrono::seconds PAGE_SILENCE_LIMIT{13};

GdkPixbuf* icon_pixbuf(const WindowIcon& icon) {
    constexpr int side = WindowIcon::SIDE;
    g_autoptr(GBytes) bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    return gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, side, side, side * 4);
}

}  // namespace

std::expected<AppBuilder, std::string> AppBuilder::with_defaults() {
    auto key = generate_bridge_key();
    if (!key) return std::unexpected(key.error());
    return AppBuilder(std::move(*key));
}

Application::Application(AppBuilder builder, ApplicationContext context)
    : builder_(std::move(builder)), context_(std::move(context)) {}

std::expected<std::unique_ptr<Application>, std::string> Application::build(
    AppBuilder builder, ApplicationContext context) {
    // The program reads no arguments, so its window class comes from its identity instead.
    g_set_prgname(context.identity.package_name.c_str());
    g_set_application_name(context.identity.product_name.c_str());
    if (!gtk_init_check(nullptr, nullptr)) {
        return std::unexpected("cannot open the display");
    }
    std::unique_ptr<Application> app(new Application(std::move(builder), std::move(context)));
    if (app->context_.assets.find(page_path_for("/")) == nullptr) {
        return std::unexpected("the embedded page has no start page");
    }
    app->create_window();
    app->create_web_view();
    app->load_start_page();
    // Started last: its bus connection is made on a GDBus thread, which must not register
    // GIO's socket types while this thread does so inside the web view's set-up.
    app->color_scheme_ = std::make_unique<ColorSchemeFollower>();
    return app;
}

void Application::create_window() {
    const auto& config = context_.window;
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, config.title.c_str());
    const auto size = config.initial_size();
    gtk_window_set_default_size(window_, size.width, size.height);
    GdkGeometry hints{};
    hints.min_width = config.min_size.width;
    hints.min_height = config.min_size.height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_decorated(window_, config.decorations);
    gtk_window_set_resizable(window_, config.resizable);
    gtk_window_set_focus_on_map(window_, config.focused);
    g_autoptr(GdkPixbuf) icon = icon_pixbuf(context_.icon);
    gtk_window_set_icon(window_, icon);
    if (config.transparent) {
        gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_window_get_screen(window_))) {
            gtk_widget_set_visual(GTK_WIDGET(window_), rgba);
        }
    }
    if (config.maximized) gtk_window_maximize(window_);
    g_signal_connect(window_, "destroy", G_CALLBACK(&Application::on_destroy), this);
    window_operations_ = std::make_unique<WindowOperations>(window_);
    if (builder_.automation_) {
        g_signal_connect(window_, "map-event", G_CALLBACK(&Application::on_window_mapped), nullptr);
    }
}

void Application::create_web_view() {
    g_autoptr(WebKitWebContext) web_context = make_web_context(context_.identity.identifier);
    register_page_scheme(web_context, context_);
    // A file is read only by the preview it was opened for, never by the page itself.
    if (context_.asset_protocol.enabled) {
        register_asset_scheme(web_context, [this](WebKitWebView* requester, std::string_view path) {
            return previews_ && previews_->may_read(requester, path);
        });
    }
    if (builder_.automation_) {
        webkit_web_context_set_automation_allowed(web_context, TRUE);
        g_signal_connect(web_context, "automation-started",
                         G_CALLBACK(&Application::on_automation_started), this);
    }

    g_autoptr(WebKitSettings) settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, builder_.automation_);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, builder_.automation_);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    allow_media_from_local_files(web_context, settings);

    g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
    view_ = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", content,
        "settings", settings, "is-controlled-by-automation", builder_.automation_, nullptr));

    if (context_.window.transparent) {
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view_, &clear);
    }
    queue_ = std::make_shared<PageQueue>(view_);
    overlay_ = GTK_OVERLAY(gtk_overlay_new());
    previews_ = std::make_unique<PreviewHost>(PreviewHost::Setup{
        .overlay = overlay_,
        .page = view_,
        .context = web_context,
        .automation = builder_.automation_,
        .page_process = [this] { return page_watch_ ? page_watch_->process() : 0; }});
    bridge_ = std::make_unique<Bridge>(builder_.bridge_key_, context_.grants, queue_,
                                       *window_operations_, *previews_, window_,
                                       builder_.dialog_plugin_, builder_.command_handler_);
    bridge_->attach(content, view_);
    guard_navigation(view_);
    const std::uint64_t memory_limit =
        std::uint64_t{page_memory_limit_mib(platform::physical_memory_bytes())} * 1024 * 1024;
    page_watch_ = std::make_unique<WebProcessWatch>(
        view_, WebProcessWatch::Limits{PAGE_SILENCE_LIMIT, memory_limit});
    window_operations_->watch_pointer(GTK_WIDGET(view_));
    g_signal_connect(view_, "load-changed", G_CALLBACK(&Application::on_load_changed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&Application::on_web_process_gone),
                     this);
    gtk_container_add(GTK_CONTAINER(overlay_), GTK_WIDGET(view_));
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(overlay_));
    gtk_widget_show(GTK_WIDGET(view_));
    gtk_widget_show(GTK_WIDGET(overlay_));
    // Realized but normally not shown: the page shows the window once it has rendered.
    gtk_widget_realize(GTK_WIDGET(window_));
    if (context_.window.visible) gtk_widget_show(GTK_WIDGET(window_));
}

void Application::load_start_page() {
    const std::string uri = std::string(PAGE_ORIGIN) + "/";
    webkit_web_view_load_uri(view_, uri.c_str());
}

int Application::run_event_loop() {
    gtk_main();
    return 0;
}

void Application::on_destroy(GtkWidget*, gpointer self) {
    auto* app = static_cast<Application*>(self);
    app->previews_->close();
    app->previews_->drop_spare();
    app->queue_->close();
    gtk_main_quit();
}

void Application::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* app = static_cast<Application*>(self);
    if (event == WEBKIT_LOAD_FINISHED) app->previews_->start_spare_soon();
    if (event != WEBKIT_LOAD_COMMITTED) return;
    app->queue_->start_new_page();
    // A new page has no preview dialog for a preview to lie over. Its process is told from a
    // preview's by being the youngest: no preview view is started until it is known.
    app->previews_->close();
    // Its process is the youngest of the web view's content processes: any other is one that
    // was ended and has not quite gone yet.
    const auto processes = platform::child_processes_named(::getpid(), WEB_PROCESS_NAME);
    app->page_watch_->watch(processes.empty() ? 0 : processes.back());
}

// A dead page process leaves its last frame on screen with nothing behind it, the title bar's
// window buttons included, so the page starts again in a new one, unless it keeps failing. So
// does one ended for standing still or for passing its memory limit.
void Application::on_web_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                      gpointer self) {
    auto* app = static_cast<Application*>(self);
    app->queue_->start_new_page();
    // The page's next process is told from a preview's by being the older: the view started
    // ahead for the next preview goes too, and is started again after the new page.
    app->previews_->close();
    app->previews_->drop_spare();
    const auto watched = app->page_watch_->claim_end();
    // Any other end the program asked for itself is no failure, and what follows it is its own
    // choice.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API && !watched) return;
    std::fprintf(stderr, "kelvo-search: the page's process %s\n",
                 end_of_page_process(reason, watched));
    std::fflush(stderr);
    if (app->page_failures_.record(CrashWindow::Clock::now())) {
        close_after_page_failures(app->window_);
    } else {
        app->load_start_page();
    }
}

void Application::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                        gpointer self) {
    auto* app = static_cast<Application*>(self);
    g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
    webkit_application_info_set_name(info, app->context_.identity.package_name.c_str());
    webkit_application_info_set_version(info,
                                        static_cast<guint64>(app->context_.package.version.major),
                                        static_cast<guint64>(app->context_.package.version.minor),
                                        static_cast<guint64>(app->context_.package.version.patch));
    webkit_automation_session_set_application_info(session, info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(&Application::on_automation_view),
                     self);
}

WebKitWebView* Application::on_automation_view(WebKitAutomationSession*, gpointer self) {
    return static_cast<Application*>(self)->view_;
}

// The test executable reports when the window appears, for the start-up measurement.
gboolean Application::on_window_mapped(GtkWidget*, GdkEvent*, gpointer) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "kelvo-search: window shown at %lld.%09ld\n",
                 static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fflush(stderr);
    return FALSE;
}

}  // namespace kelvo::shell
