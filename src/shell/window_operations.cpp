/*
 * Carries out the page's window requests by name on one GtkWindow. It also records primary-button
 * presses on the web view, so a move drag has a real event time. If watch_pointer was never
 * connected, the drag uses GDK_CURRENT_TIME. Queries answer "true" or "false", actions answer
 * "null", and an unknown name yields an error text.
 */
#include "shell/window_operations.h"

namespace kelvo::shell {

void WindowOperations::watch_pointer(GtkWidget* web_view) {
    g_signal_connect(web_view, "button-press-event", G_CALLBACK(&WindowOperations::on_button_press),
                     this);
}

gboolean WindowOperations::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    if (event->button == GDK_BUTTON_PRIMARY) {
        // Saved for gtk_window_begin_move_drag, which takes the time of the press that starts the
        // drag.
        static_cast<WindowOperations*>(self)->last_press_time_ = event->time;
    }
    return FALSE;  // the page still gets the press
}

void WindowOperations::start_dragging() {
    // The page asks once the pointer has moved, so the drag starts where the pointer is now.
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window_)));
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    int x = 0, y = 0;
    // Without a pointer device the drag starts at screen position 0,0.
    if (pointer != nullptr) gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(window_, GDK_BUTTON_PRIMARY, x, y, last_press_time_);
}

std::expected<std::string, std::string> WindowOperations::perform(std::string_view operation,
                                                                  const nlohmann::json&) {
    if (operation == "show") {
        gtk_window_present(window_);
    } else if (operation == "minimize") {
        gtk_window_iconify(window_);
    } else if (operation == "toggle_maximize") {
        if (gtk_window_is_maximized(window_)) {
            gtk_window_unmaximize(window_);
        } else {
            gtk_window_maximize(window_);
        }
    } else if (operation == "close") {
        gtk_window_close(window_);
    } else if (operation == "start_dragging") {
        start_dragging();
    } else if (operation == "set_content_protected") {
        // No screen-capture protection exists for an X11 or Wayland window.
    } else if (operation == "is_visible") {
        return gtk_widget_get_visible(GTK_WIDGET(window_)) ? "true" : "false";
    } else if (operation == "is_maximized") {
        return gtk_window_is_maximized(window_) ? "true" : "false";
    } else {
        // An unknown name, e.g. "maximize", gives "plugin:window|maximize not found".
        return std::unexpected("plugin:window|" + std::string(operation) + " not found");
    }
    return "null";
}

}  // namespace kelvo::shell
