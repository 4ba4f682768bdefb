#include "shell/preview_host.h"

#include <fmt/format.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include "app/asset_path.h"
#include "app/embedded_assets.h"
#include "json/json_writer.h"
#include "platform/processes.h"
#include "shell/navigation_guard.h"
#include "shell/page_scheme.h"

namespace kelvo::shell {

namespace {

// What the preview's page may send the program: its status line, nothing else.
constexpr const char* STATUS_HANDLER = "kelvoPreview";
constexpr std::size_t MAX_STATUS_LENGTH = 200;
// The system's name of the web view's content processes (their program's name, cut to 15).
constexpr std::string_view WEB_PROCESS_NAME = "WebKitWebProces";

std::string event_json(std::string_view event) {
    return fmt::format(R"({{"event":"{}"}})", event);
}

// What the preview's page may tell the program: its status line, or that Tab is taking the
// keyboard out of it.
struct StatusLine {
    std::string text;
};
struct FocusOut {};
// The page is ready to be handed its address.
struct Waiting {};
using PreviewMessage = std::variant<StatusLine, FocusOut, Waiting>;

std::optional<PreviewMessage> message_of(JSCValue* value) {
    if (value == nullptr || !jsc_value_is_string(value)) return std::nullopt;
    g_autofree char* text = jsc_value_to_string(value);
    const auto message = nlohmann::json::parse(text != nullptr ? text : "", nullptr, false);
    if (!message.is_object()) return std::nullopt;
    if (message.contains("waiting")) return Waiting{};
    if (const auto focus = message.find("focus"); focus != message.end()) {
        if (*focus == "next" || *focus == "previous") return FocusOut{};
        return std::nullopt;
    }
    const auto status = message.find("status");
    if (status == message.end() || !status->is_string()) return std::nullopt;
    auto line = status->get<std::string>();
    if (line.size() > MAX_STATUS_LENGTH) return std::nullopt;
    return StatusLine{std::move(line)};
}

// Kills `process` if it is still one of this program's web processes (its number cannot have
// been taken by another process: until this program reaps it, it names the dead one).
void end_web_process(pid_t process) {
    const auto processes = platform::child_processes_named(::getpid(), WEB_PROCESS_NAME);
    if (std::find(processes.begin(), processes.end(), process) != processes.end())
        ::kill(process, SIGKILL);
}

}  // namespace

// One preview's view: shown for a request, or started ahead with none.
struct PreviewHost::Open {
    std::optional<PreviewRequest> request;
    std::shared_ptr<streaming::Channel> events;
    WebKitUserContentManager* content = nullptr;
    WebKitWebView* view = nullptr;
    std::unique_ptr<WebProcessWatch> watch;
    // Its process, once its page is committed; and whether that page waits to be handed its file.
    pid_t process = 0;
    bool committed = false;
    bool ready = false;

    void send(std::string json) const {
        if (events) (void)events->send(std::move(json));
    }
};

PreviewHost::PreviewHost(Setup setup) : setup_(std::move(setup)) {
    g_signal_connect(setup_.overlay, "get-child-position", G_CALLBACK(&PreviewHost::on_child_position),
                     this);
}

PreviewHost::~PreviewHost() {
    g_signal_handlers_disconnect_by_data(setup_.overlay, this);
    close();
    drop_spare();
    for (auto& open : dying_) {
        g_signal_handlers_disconnect_by_data(open->view, this);
        g_signal_handlers_disconnect_by_data(open->content, this);
        g_object_unref(open->content);
    }
}

std::expected<std::string, std::string> PreviewHost::perform(std::string_view operation,
                                                             const nlohmann::json& args,
                                                             const ChannelResolver& channels) {
    if (operation == "open") {
        auto request = read_preview_request(args);
        if (!request) return std::unexpected(request.error());
        const auto on_event = args.find("onEvent");
        if (on_event == args.end()) return std::unexpected("The preview needs a channel `onEvent`");
        auto events = channels(*on_event);
        if (!events) return std::unexpected(events.error());
        if (auto opened = open(*request, std::move(*events)); !opened)
            return std::unexpected(opened.error());
        return "null";
    }
    if (operation == "place") {
        const auto where = read_preview_place(args);
        if (!where) return std::unexpected(where.error());
        place(*where);
        return "null";
    }
    if (operation == "close") {
        close();
        return "null";
    }
    if (operation == "focus") {
        if (open_) gtk_widget_grab_focus(GTK_WIDGET(open_->view));
        return "null";
    }
    return std::unexpected(fmt::format("plugin:preview|{} not found", operation));
}

bool PreviewHost::may_read(WebKitWebView* requester, std::string_view url_path) const {
    if (!open_ || !open_->request || requester == nullptr || requester != open_->view) return false;
    const auto path = asset_path_from_url_path(url_path);
    return path && *path == open_->request->path;
}

pid_t PreviewHost::process() const noexcept {
    return open_ ? open_->process : 0;
}

// A preview's view at the bare preview page, which waits to be handed its file.
std::unique_ptr<PreviewHost::Open> PreviewHost::make_view() {
    auto open = std::make_unique<Open>();
    open->content = webkit_user_content_manager_new();
    g_signal_connect(open->content, (std::string("script-message-received::") + STATUS_HANDLER).c_str(),
                     G_CALLBACK(&PreviewHost::on_status), this);
    webkit_user_content_manager_register_script_message_handler(open->content, STATUS_HANDLER);

    // The page's own rules: no window opened by script, no gestures, local media by file URL,
    // the inspector and console only for the test executable.
    g_autoptr(WebKitSettings) settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, setup_.automation);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, setup_.automation);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    allow_media_from_local_files(setup_.context, settings);

    // Not related to the page's view, so it gets a web process of its own.
    open->view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", setup_.context, "user-content-manager", open->content,
        "settings", settings, "is-controlled-by-automation", setup_.automation, nullptr));
    guard_navigation(open->view);
    open->watch = std::make_unique<WebProcessWatch>(
        open->view, WebProcessWatch::Limits{SILENCE_LIMIT, MEMORY_LIMIT_BYTES});
    open->watch->on_end([this](WatchedEnd why) {
        stopped(why == WatchedEnd::over_memory ? "memory" : "frozen");
    });
    g_signal_connect(open->view, "load-changed", G_CALLBACK(&PreviewHost::on_load_changed), this);
    g_signal_connect(open->view, "web-process-terminated",
                     G_CALLBACK(&PreviewHost::on_process_gone), this);
    g_signal_connect(open->view, "key-press-event", G_CALLBACK(&PreviewHost::on_key_press), this);

    gtk_overlay_add_overlay(setup_.overlay, GTK_WIDGET(open->view));
    const std::string uri = std::string(PAGE_ORIGIN) + std::string(PREVIEW_PAGE_PATH);
    webkit_web_view_load_uri(open->view, uri.c_str());
    return open;
}

void PreviewHost::start_spare() {
    if (spare_timer_ != 0) g_source_remove(std::exchange(spare_timer_, 0));
    if (spare_ || (setup_.page_process && setup_.page_process() == 0)) return;
    spare_ = make_view();
    lay_out_unseen(GTK_WIDGET(spare_->view));
}

// A view the web view takes for shown lays out and draws its page and keeps it ready to show; a
// hidden one does neither until it is shown, which held up a preview's first picture by some
// tenths of a second. So the view started ahead is shown at the last preview's size, but just past
// the window's edge (see on_child_position), and it does not take the keyboard. (Shown fully
// transparent in place instead, part of it was drawn black.)
void PreviewHost::lay_out_unseen(GtkWidget* view) {
    gtk_widget_set_sensitive(view, FALSE);
    gtk_widget_show(view);
}

// The opened view takes clicks and keys again; `place` lays it over its place.
void PreviewHost::bring_forward(GtkWidget* view) {
    gtk_widget_set_sensitive(view, TRUE);
}

std::expected<void, std::string> PreviewHost::open(const PreviewRequest& request,
                                                   std::shared_ptr<streaming::Channel> events) {
    close();
    // The view started ahead, ready or still starting: only one preview view is ever starting
    // at a time, so the youngest web process is always that one's.
    if (spare_timer_ != 0) g_source_remove(std::exchange(spare_timer_, 0));
    if (!spare_) spare_ = make_view();
    open_ = std::move(spare_);
    open_->request = request;
    open_->events = std::move(events);
    place(request.place);
    bring_forward(GTK_WIDGET(open_->view));
    gtk_widget_show(GTK_WIDGET(open_->view));
    if (open_->process > 0) open_->watch->watch(open_->process);
    if (open_->ready) hand_over();
    return {};
}

// The page started ahead is handed its file: no process or page to start, no code to load.
void PreviewHost::hand_over() {
    // The address first: a page whose code has not run yet reads it when it does.
    const std::string call = fmt::format(
        "history.replaceState(null, '', {}); dispatchEvent(new Event('{}'));",
        nlohmann::json(preview_page_uri(PAGE_ORIGIN, *open_->request)).dump(), PREVIEW_HANDED_OVER);
    webkit_web_view_evaluate_javascript(open_->view, call.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
    // Keys go to the preview from the moment it shows, as they would in any reader.
    gtk_widget_grab_focus(GTK_WIDGET(open_->view));
}

void PreviewHost::place(const PreviewPlace& where) {
    if (!open_) return;
    last_place_ = where;
    gtk_widget_queue_resize(GTK_WIDGET(open_->view));
}

// Every preview view is laid exactly over the last place asked for (the open preview's), or over
// the whole window before any was, and the one started ahead at that size past the window's right
// edge: not at its own preferred size, which a web view takes from the page it has laid out.
gboolean PreviewHost::on_child_position(GtkOverlay* overlay, GtkWidget* widget,
                                        GdkRectangle* allocation, gpointer self) {
    auto* host = static_cast<PreviewHost*>(self);
    if (!WEBKIT_IS_WEB_VIEW(widget)) return FALSE;
    const int overlay_width = gtk_widget_get_allocated_width(GTK_WIDGET(overlay));
    if (host->last_place_) {
        *allocation = {host->last_place_->x, host->last_place_->y,
                       std::max(host->last_place_->width, 1), std::max(host->last_place_->height, 1)};
    } else {
        *allocation = {0, 0, std::max(overlay_width, 1),
                       std::max(gtk_widget_get_allocated_height(GTK_WIDGET(overlay)), 1)};
    }
    // The view started ahead lies just past the window's right edge, where none of it shows.
    if (host->spare_ && widget == GTK_WIDGET(host->spare_->view)) allocation->x = overlay_width;
    return TRUE;
}

void PreviewHost::close() {
    if (!open_) return;
    const bool had_focus = gtk_widget_has_focus(GTK_WIDGET(open_->view));
    destroy(std::move(open_));
    if (had_focus) gtk_widget_grab_focus(GTK_WIDGET(setup_.page));
    start_spare_soon();
}

void PreviewHost::drop_spare() {
    if (spare_timer_ != 0) g_source_remove(std::exchange(spare_timer_, 0));
    if (spare_) destroy(std::move(spare_));
}

void PreviewHost::destroy(std::unique_ptr<Open> open) {
    // A view whose process is still being started is let go only once its page is committed:
    // the web view takes a process ended while it starts for one that failed to start, which
    // ends the program.
    if (open->process == 0 && !open->committed) {
        gtk_widget_hide(GTK_WIDGET(open->view));
        (void)open->watch->claim_end();
        open->request.reset();
        open->events.reset();
        dying_.push_back(std::move(open));
        return;
    }
    (void)open->watch->claim_end();
    // A process whose view goes is asked to close its page, which one caught in a loop never
    // does: it is killed as soon as its view has gone. Killed while its view is there, its end
    // would be reported as the view's process failing, which the test executable's driver takes
    // for the end of its session. (A process not known yet has not committed its page, and
    // holds no file to be caught in.)
    const pid_t process = open->process;
    tear_down(std::move(open));
    if (process > 0) end_web_process(process);
}

// Takes the view away; the web view ends a process left without a page.
void PreviewHost::tear_down(std::unique_ptr<Open> open) {
    g_signal_handlers_disconnect_by_data(open->view, this);
    g_signal_handlers_disconnect_by_data(open->content, this);
    open->watch.reset();
    gtk_widget_destroy(GTK_WIDGET(open->view));
    g_object_unref(open->content);
}

// A moment later, so that a close, or the window's start, is over first.
void PreviewHost::start_spare_soon() {
    if (spare_ || spare_timer_ != 0) return;
    spare_timer_ = g_timeout_add(SPARE_DELAY_MS, [](gpointer self) -> gboolean {
        auto* host = static_cast<PreviewHost*>(self);
        host->spare_timer_ = 0;
        host->start_spare();
        return G_SOURCE_REMOVE;
    }, this);
}

// The page is told why, and the preview's view goes; the page keeps the dialog open to say so.
void PreviewHost::stopped(const char* reason) {
    if (!open_) return;
    const auto events = open_->events;
    close();
    if (events) (void)events->send(fmt::format(R"({{"event":"stopped","reason":"{}"}})", reason));
}

// A view let go of while its process started: now that it has one, it goes with it.
void PreviewHost::let_go_of_dying(WebKitWebView* view) {
    const auto found = std::find_if(dying_.begin(), dying_.end(),
                                    [view](const auto& open) { return open->view == view; });
    if (found == dying_.end()) return;
    auto open = std::move(*found);
    dying_.erase(found);
    // Its process is not told apart for certain here (the page's may have started again since),
    // and it has shown no file: it goes with its view.
    tear_down(std::move(open));
}

// The open preview or the one started ahead, whichever `matches`.
PreviewHost::Open* PreviewHost::find(const std::function<bool(const Open&)>& matches) const {
    for (Open* candidate : {open_.get(), spare_.get()}) {
        if (candidate != nullptr && matches(*candidate)) return candidate;
    }
    return nullptr;
}

void PreviewHost::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* host = static_cast<PreviewHost*>(self);
    if (event == WEBKIT_LOAD_COMMITTED) host->let_go_of_dying(view);
    Open* preview = host->find([view](const Open& open) { return open.view == view; });
    if (preview == nullptr) return;
    if (event == WEBKIT_LOAD_COMMITTED) {
        preview->committed = true;
        // Its process is the youngest web process that is neither the page's nor the other
        // preview view's (one that was closed may not have quite gone yet).
        auto processes = platform::child_processes_named(::getpid(), WEB_PROCESS_NAME);
        std::erase(processes, host->setup_.page_process ? host->setup_.page_process() : 0);
        for (const Open* other : {host->open_.get(), host->spare_.get()}) {
            if (other != nullptr && other != preview) std::erase(processes, other->process);
        }
        preview->process = processes.empty() ? 0 : processes.back();
        if (preview == host->open_.get()) preview->watch->watch(preview->process);
    }
}

void PreviewHost::on_process_gone(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                  gpointer self) {
    auto* host = static_cast<PreviewHost*>(self);
    host->let_go_of_dying(view);
    if (host->spare_ && view == host->spare_->view) {
        host->spare_->process = 0;
        host->drop_spare();
        return;
    }
    if (!host->open_ || view != host->open_->view) return;
    host->open_->process = 0;
    const auto watched = host->open_->watch->claim_end();
    if (watched == WatchedEnd::over_memory || reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) {
        host->stopped("memory");
    } else if (watched == WatchedEnd::stood_still) {
        host->stopped("frozen");
    } else {
        host->stopped("crashed");
    }
}

// Caught before the preview's page sees it, so Escape closes the preview even while that page
// is stuck.
gboolean PreviewHost::on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer self) {
    auto* host = static_cast<PreviewHost*>(self);
    if (event->keyval != GDK_KEY_Escape || !host->open_ || widget != GTK_WIDGET(host->open_->view))
        return FALSE;
    host->open_->send(event_json("escape"));
    return TRUE;
}

void PreviewHost::on_status(WebKitUserContentManager* content, WebKitJavascriptResult* message,
                            gpointer self) {
    auto* host = static_cast<PreviewHost*>(self);
    Open* preview = host->find([content](const Open& open) { return open.content == content; });
    if (preview == nullptr) return;
    const char* uri = webkit_web_view_get_uri(preview->view);
    if (uri == nullptr || !is_own_page(uri)) return;
    const auto said = message_of(webkit_javascript_result_get_js_value(message));
    if (!said) return;
    if (std::holds_alternative<Waiting>(*said)) {
        preview->ready = true;
        if (preview == host->open_.get()) host->hand_over();
        return;
    }
    if (preview != host->open_.get()) return;
    if (std::holds_alternative<FocusOut>(*said)) {
        // The dialog's controls are the page's: the page gets the keyboard, and is told to give
        // it to them.
        gtk_widget_grab_focus(GTK_WIDGET(host->setup_.page));
        host->open_->send(event_json("focus-out"));
        return;
    }
    std::string json = R"({"event":"status","text":)";
    json::append_json_string(json, std::get<StatusLine>(*said).text);
    json += '}';
    host->open_->send(std::move(json));
}

}  // namespace kelvo::shell
