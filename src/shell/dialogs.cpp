#include "shell/dialogs.h"

#include <string>
#include <vector>

#include "platform/text.h"
#include "shell/dialog_answers.h"

namespace kelvo::shell {

namespace {

// The page passes the options either as the arguments themselves or as {options: {...}}.
const nlohmann::json& options_of(const nlohmann::json& args) {
    if (args.is_object()) {
        const auto it = args.find("options");
        if (it != args.end() && it->is_object()) return *it;
    }
    return args;
}

std::string text_option(const nlohmann::json& options, const char* key) {
    if (!options.is_object()) return {};
    const auto it = options.find(key);
    return it != options.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flag_option(const nlohmann::json& options, const char* key) {
    if (!options.is_object()) return false;
    const auto it = options.find(key);
    return it != options.end() && it->is_boolean() && it->get<bool>();
}

// GTK 3 matches patterns case-sensitively, so "ksearch" becomes "*.[kK][sS]...".
std::string extension_pattern(std::string_view extension) {
    if (extension == "*") return "*";
    std::string pattern = "*.";
    for (const char c : extension) {
        const char lower = platform::ascii_lower(c);
        const char upper = (lower >= 'a' && lower <= 'z') ? char(lower - 32) : lower;
        if (lower == upper) {
            pattern.push_back(c);
        } else {
            pattern += {'[', lower, upper, ']'};
        }
    }
    return pattern;
}

void add_filters(GtkFileChooser* chooser, const nlohmann::json& options) {
    const auto it = options.is_object() ? options.find("filters") : options.end();
    if (it == options.end() || !it->is_array()) return;
    for (const auto& filter : *it) {
        if (!filter.is_object()) continue;
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, text_option(filter, "name").c_str());
        const auto extensions = filter.find("extensions");
        if (extensions != filter.end() && extensions->is_array()) {
            for (const auto& ext : *extensions) {
                if (ext.is_string()) {
                    gtk_file_filter_add_pattern(gtk_filter,
                                                extension_pattern(ext.get<std::string>()).c_str());
                }
            }
        }
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
}

void apply_default_path(GtkFileChooser* chooser, const std::string& path, bool saving) {
    if (path.empty()) {
        // GTK would open its list of recent files, where a typed path starts a search instead.
        gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());
        return;
    }
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    g_autofree gchar* folder = g_path_get_dirname(path.c_str());
    g_autofree gchar* name = g_path_get_basename(path.c_str());
    if (path.find('/') != std::string::npos && g_file_test(folder, G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, folder);
    }
    if (saving) {
        gtk_file_chooser_set_current_name(chooser, name);
    } else if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        gtk_file_chooser_set_filename(chooser, path.c_str());
    }
}

struct PendingDialog {
    std::shared_ptr<Responder> responder;
    bool multiple = false;
    GtkButtonsType buttons = GTK_BUTTONS_OK;
};

std::string path_json(const char* path) {
    nlohmann::json value = platform::to_lossy_utf8(path);
    return value.dump();
}

void on_file_chosen(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
    g_autoptr(GtkNativeDialog) shown = dialog;  // the reference it was shown with
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    std::string answer = "null";
    if (response == GTK_RESPONSE_ACCEPT && pending->multiple) {
        nlohmann::json paths = nlohmann::json::array();
        GSList* names = gtk_file_chooser_get_filenames(chooser);
        for (GSList* n = names; n != nullptr; n = n->next) {
            paths.push_back(platform::to_lossy_utf8(static_cast<const char*>(n->data)));
        }
        g_slist_free_full(names, g_free);
        answer = paths.dump();
    } else if (response == GTK_RESPONSE_ACCEPT) {
        g_autofree gchar* name = gtk_file_chooser_get_filename(chooser);
        if (name != nullptr) answer = path_json(name);
    }
    pending->responder->resolve(std::move(answer));
}

void show_file_dialog(GtkWindow* parent, bool saving, const nlohmann::json& options,
                      std::shared_ptr<Responder> responder) {
    const bool directory = !saving && flag_option(options, "directory");
    const auto action = saving      ? GTK_FILE_CHOOSER_ACTION_SAVE
                        : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
    auto title = text_option(options, "title");
    if (title.empty()) title = saving ? "Save File" : directory ? "Select Folder" : "Open File";
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title.c_str(), parent, action, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    auto* pending = new PendingDialog{std::move(responder)};
    pending->multiple = !saving && flag_option(options, "multiple");
    gtk_file_chooser_set_select_multiple(chooser, pending->multiple);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, saving);
    add_filters(chooser, options);
    apply_default_path(chooser, text_option(options, "defaultPath"), saving);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_file_chosen), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void on_message_closed(GtkDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
    switch (pending->buttons) {
        case GTK_BUTTONS_OK_CANCEL:
            pending->responder->resolve(response == GTK_RESPONSE_OK ? "true" : "false");
            break;
        case GTK_BUTTONS_YES_NO:
            pending->responder->resolve(response == GTK_RESPONSE_YES ? "true" : "false");
            break;
        default:
            pending->responder->resolve("null");
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void show_message_dialog(GtkWindow* parent, GtkButtonsType buttons, const nlohmann::json& options,
                         std::shared_ptr<Responder> responder) {
    const auto kind = text_option(options, "kind");
    GtkMessageType type = buttons == GTK_BUTTONS_OK ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION;
    if (kind == "warning") type = GTK_MESSAGE_WARNING;
    if (kind == "error") type = GTK_MESSAGE_ERROR;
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
    auto* pending = new PendingDialog{std::move(responder)};
    pending->buttons = buttons;
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_closed), pending);
    gtk_widget_show(dialog);
}

}  // namespace

void show_dialog(GtkWindow* parent, std::string_view operation, const nlohmann::json& args,
                 std::shared_ptr<Responder> responder) {
    const auto& options = options_of(args);
    if (operation == "open" || operation == "save") {
        if (auto answer = take_file_dialog_answer()) {
            responder->resolve(std::move(*answer));
            return;
        }
        show_file_dialog(parent, operation == "save", options, std::move(responder));
    } else if (operation == "message") {
        show_message_dialog(parent, GTK_BUTTONS_OK, options, std::move(responder));
    } else if (operation == "confirm") {
        show_message_dialog(parent, GTK_BUTTONS_OK_CANCEL, options, std::move(responder));
    } else if (operation == "ask") {
        show_message_dialog(parent, GTK_BUTTONS_YES_NO, options, std::move(responder));
    } else {
        responder->reject("plugin:dialog|" + std::string(operation) + " not found");
    }
}

}  // namespace kelvo::shell
