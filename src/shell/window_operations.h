#pragma once

#include <gtk/gtk.h>

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kelvo::shell {

// The window operations that the page may ask for (its own title bar and start-up).
class WindowOperations {
  public:
    explicit WindowOperations(GtkWindow* window) : window_(window) {}

    // Remembers the last button press in the page: a window drag continues from it.
    void watch_pointer(GtkWidget* web_view);

    // The operation's answer as JSON text, or an error text.
    std::expected<std::string, std::string> perform(std::string_view operation,
                                                    const nlohmann::json& args);

  private:
    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
    void start_dragging();

    GtkWindow* window_;
    guint32 last_press_time_ = GDK_CURRENT_TIME;
};

}  // namespace kelvo::shell
