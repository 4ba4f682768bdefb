/*
 * Answers the dialog plug-in's operations through a responder. File operations first take a
 * waiting test answer and otherwise show a file dialog; message, confirm and ask each show a modal
 * message dialog whose response signal carries a heap-held PendingMessage to on_message_closed,
 * which answers the page and destroys the dialog.
 */
#include "shell/dialogs.h"

#include <string>

#include "shell/dialog_answers.h"
#include "shell/dialog_options.h"
#include "shell/file_dialog.h"

namespace kelvo::shell {

namespace {

// Lives on the heap from the dialog's showing until its response, which frees it.
struct PendingMessage {
    std::shared_ptr<Responder> responder;
    GtkButtonsType buttons;
};

void on_message_closed(GtkDialog* dialog, gint response, gpointer data) {
    // Any response other than OK or YES, such as closing the window, answers false.
    std::unique_ptr<PendingMessage> pending(static_cast<PendingMessage*>(data));
    switch (pending->buttons) {
        case GTK_BUTTONS_OK_CANCEL:
            pending->responder->resolve(response == GTK_RESPONSE_OK ? "true" : "false");
            break;
        case GTK_BUTTONS_YES_NO:
            pending->responder->resolve(response == GTK_RESPONSE_YES ? "true" : "false");
            break;
        // A plain message offers no choice, so its answer is null.
        default:
            pending->responder->resolve("null");
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void show_message_dialog(GtkWindow* parent, GtkButtonsType buttons, const nlohmann::json& options,
                         std::shared_ptr<Responder> responder) {
    const auto kind = text_option(options, "kind");
    // Info for a plain message and question for a choice, unless kind asks for warning or error.
    GtkMessageType type = buttons == GTK_BUTTONS_OK ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION;
    if (kind == "warning") type = GTK_MESSAGE_WARNING;
    if (kind == "error") type = GTK_MESSAGE_ERROR;
    // The message goes through "%s", so its text is never read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type, buttons,
        "%s", text_option(options, "message").c_str());
    auto title = text_option(options, "title");
    gtk_window_set_title(GTK_WINDOW(dialog), title.empty() ? "Kelvo Search" : title.c_str());
    // Enter accepts, as in any dialog that asks a question.
    if (buttons == GTK_BUTTONS_OK_CANCEL) {
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    } else if (buttons == GTK_BUTTONS_YES_NO) {
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    }
    auto* pending = new PendingMessage{std::move(responder), buttons};
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_closed), pending);
    gtk_widget_show(dialog);
}

}  // namespace

void show_dialog(GtkWindow* parent, std::string_view operation, const nlohmann::json& args,
                 std::shared_ptr<Responder> responder) {
    const auto& options = dialog_options_of(args);
    if (operation == "open" || operation == "save") {
        // A waiting answer from the test answer file takes the place of the dialog, for open and
        // save only.
        if (auto answer = take_file_dialog_answer()) {
            responder->resolve(std::move(*answer));
            return;
        }
        show_file_dialog(parent, operation == "save" ? FileDialogKind::save : FileDialogKind::open,
                         options, std::move(responder));
    } else if (operation == "message") {
        show_message_dialog(parent, GTK_BUTTONS_OK, options, std::move(responder));
    } else if (operation == "confirm") {
        show_message_dialog(parent, GTK_BUTTONS_OK_CANCEL, options, std::move(responder));
    } else if (operation == "ask") {
        show_message_dialog(parent, GTK_BUTTONS_YES_NO, options, std::move(responder));
    } else {
        // The rejection names the full operation, as an unknown command would be.
        responder->reject("plugin:dialog|" + std::string(operation) + " not found");
    }
}

}  // namespace kelvo::shell
