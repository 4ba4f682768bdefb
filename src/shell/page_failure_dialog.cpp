/*
 * Shows the error dialog that closes the program after repeated page failures.
 */
#include "shell/page_failure_dialog.h"

namespace kelvo::shell {

namespace {

constexpr const char* TITLE = "Page Stopped Working";
constexpr const char* MESSAGE = "The page stopped working repeatedly, so Kelvo Search will close.";

// Destroys the dialog, then the window passed as user data; any response, Close or otherwise, ends
// here.
void on_closed(GtkDialog* dialog, gint, gpointer window) {
    gtk_widget_destroy(GTK_WIDGET(dialog));
    gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace

void close_after_page_failures(GtkWindow* window) {
    GtkWidget* dialog = gtk_message_dialog_new(
        window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", MESSAGE);
    gtk_window_set_title(GTK_WINDOW(dialog), TITLE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_closed), window);
    gtk_widget_show(dialog);
}

}  // namespace kelvo::shell
