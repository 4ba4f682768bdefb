#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/preview_request.h"
#include "dispatcher.h"
#include "shell/web_process_watch.h"

namespace kelvo::shell {

// A file's preview, shown by a web view of its own laid over the page's preview dialog. Its web
// process serves that one preview and nothing else: whatever the file makes the decoders in it
// do (freeze, crash, take memory), the page, with the user's search, goes on in its own process.
// The process is ended at once when the preview closes, when it stops answering for a few
// seconds and when it passes its memory limit; the page is then told why.
//
// The page asks through "plugin:preview|open", "place" and "close" (docs/bridge.md), and hears
// back on the channel it opened the preview with: the preview page's status line, that Escape
// was pressed in the preview, and why the program stopped the preview.
class PreviewHost {
  public:
    struct Setup {
        GtkOverlay* overlay;       // the preview's view is laid over the page in it
        WebKitWebView* page;       // the page's own view, which gets the focus back
        WebKitWebContext* context;  // the page's, for its schemes
        bool automation;           // the test executable: the preview's page may be driven too
        // The page's process, never taken for the preview's.
        std::function<pid_t()> page_process;
    };

    explicit PreviewHost(Setup setup);
    ~PreviewHost();
    PreviewHost(const PreviewHost&) = delete;
    PreviewHost& operator=(const PreviewHost&) = delete;

    // A "plugin:preview|..." operation: its answer as JSON text, or an error text.
    std::expected<std::string, std::string> perform(std::string_view operation,
                                                    const nlohmann::json& args,
                                                    const ChannelResolver& channels);

    // Whether `requester` may read the file that the local-file URL path `url_path` names: only
    // the open preview's view may, and only the file it was opened for.
    bool may_read(WebKitWebView* requester, std::string_view url_path) const;

    // The open preview's process, 0 when none is known.
    pid_t process() const noexcept;

    // Ends the open preview's process at once and takes its view away; nothing when none is open.
    void close();

    // Starts the next preview's view ahead, a moment from now: its own process and page, loaded
    // and laid out at the last preview's size but out of sight and out of the keyboard's way
    // until a preview is opened, so that the preview then shows without waiting for either to
    // start, or for its view's first frame. Nothing while the page's own process is not known
    // yet (its process could be taken for the preview's) or one is started already.
    void start_spare_soon();
    // Takes the view started ahead away, with its process.
    void drop_spare();

    // The memory a preview's process may hold.
    static constexpr std::uint64_t MEMORY_LIMIT_BYTES = 1024ull * 1024 * 1024;
    // The longest a preview's page may leave the program unanswered.
    static constexpr std::chrono::milliseconds SILENCE_LIMIT{5000};
    // How long after a close the next preview's view is started.
    static constexpr guint SPARE_DELAY_MS = 300;

  private:
    struct Open;

    std::unique_ptr<Open> make_view();
    void lay_out_unseen(GtkWidget* view);
    void bring_forward(GtkWidget* view);
    std::expected<void, std::string> open(const PreviewRequest& request,
                                          std::shared_ptr<streaming::Channel> events);
    void destroy(std::unique_ptr<Open> open);
    void tear_down(std::unique_ptr<Open> open);
    void start_spare();
    void hand_over();
    void let_go_of_dying(WebKitWebView* view);
    Open* find(const std::function<bool(const Open&)>& matches) const;
    void place(const PreviewPlace& place);
    void stopped(const char* reason);

    static gboolean on_child_position(GtkOverlay* overlay, GtkWidget* widget,
                                      GdkRectangle* allocation, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void on_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                gpointer self);
    static gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer self);
    static void on_status(WebKitUserContentManager*, WebKitJavascriptResult* message,
                          gpointer self);

    Setup setup_;
    std::unique_ptr<Open> open_;
    std::unique_ptr<Open> spare_;
    // Views let go of while their processes started (see destroy).
    std::vector<std::unique_ptr<Open>> dying_;
    guint spare_timer_ = 0;
    // Where the last preview was shown: the next one most likely shows there too.
    std::optional<PreviewPlace> last_place_;
};

}  // namespace kelvo::shell
