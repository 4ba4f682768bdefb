/*
 * Runs the native open and save dialogs: show_file_dialog builds a heap-held PendingFileDialog
 * holding the chooser, its filters and the default path, and on_file_chosen turns the response
 * into JSON for the responder. A save whose name, after the chosen filter's extension is added,
 * names an existing file goes through a question dialog first. While that question is up, the
 * chooser's response handler is blocked, and declining shows the chooser again. Each path ends in
 * finish, which deletes the PendingFileDialog and with it the chooser's reference, so nothing may
 * touch it afterwards.
 */
#include "shell/file_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/save_name.h"
#include "platform/text.h"
#include "shell/dialog_options.h"
#include "shell/glib_owner.h"

namespace kelvo::shell {

namespace {

// GTK 3 matches patterns case-sensitively, so "ksearch" becomes "*.[kK][sS]...".
std::string extension_pattern(std::string_view extension) {
    // A "*" extension matches every name, so it stays a bare "*" with no "*." prefix.
    if (extension == "*") return "*";
    std::string pattern = "*.";
    for (const char c : extension) {
        const char lower = platform::ascii_lower(c);
        // Only ASCII letters get a case pair; for "mp3" the digit has lower == upper and is copied
        // as given, giving "*.[mM][pP]3".
        const char upper = (lower >= 'a' && lower <= 'z') ? char(lower - 32) : lower;
        if (lower == upper) {
            pattern.push_back(c);
        } else {
            pattern += {'[', lower, upper, ']'};
        }
    }
    return pattern;
}

// GTK keeps a filter's patterns only; a saved name needs the extensions the page gave.
struct FilterExtensions {
    // Compared only by identity, against the chooser's current filter.
    GtkFileFilter* filter;  // the dialog's
    std::vector<std::string> extensions;
};

// Adds one GTK filter for each object in options.filters, in order. Entries that are not objects,
// and extensions that are not strings, are skipped, and a filter with no usable extension is still
// added with no patterns. Returns the added filters with their extensions as given, or an empty
// list when there is no filters array.
std::vector<FilterExtensions> add_filters(GtkFileChooser* chooser, const nlohmann::json& options) {
    std::vector<FilterExtensions> added;
    const auto it = options.is_object() ? options.find("filters") : options.end();
    if (it == options.end() || !it->is_array()) return added;
    for (const auto& filter : *it) {
        if (!filter.is_object()) continue;
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, text_option(filter, "name").c_str());
        std::vector<std::string> extensions;
        const auto listed = filter.find("extensions");
        if (listed != filter.end() && listed->is_array()) {
            for (const auto& ext : *listed) {
                if (!ext.is_string()) continue;
                extensions.push_back(ext.get<std::string>());
                gtk_file_filter_add_pattern(gtk_filter, extension_pattern(extensions.back()).c_str());
            }
        }
        gtk_file_chooser_add_filter(chooser, gtk_filter);
        added.push_back({gtk_filter, std::move(extensions)});
    }
    return added;
}

// A directory path opens in that folder. Any other path is split into folder and name, and the
// folder is used only if the path had a slash and the folder exists, so "notes.txt" leaves the
// folder alone. A save dialog then takes the name, while an open dialog selects the file only if
// it exists.
void apply_default_path(GtkFileChooser* chooser, const std::string& path, FileDialogKind kind) {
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
    if (kind == FileDialogKind::save) {
        gtk_file_chooser_set_current_name(chooser, name);
    } else if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        gtk_file_chooser_set_filename(chooser, path.c_str());
    }
}

// One shown dialog, from its showing until the page has its answer.
struct PendingFileDialog {
    // The one reference from gtk_file_chooser_native_new; deleting the struct drops it.
    GlibOwner<GtkFileChooserNative> dialog;
    GtkWindow* parent;
    std::shared_ptr<Responder> responder;
    FileDialogKind kind;
    bool multiple;
    std::vector<FilterExtensions> filters;
    // Kept so the replace question can block and unblock on_file_chosen.
    gulong response_handler = 0;
};

std::string path_json(const char* path) {
    nlohmann::json value = platform::to_lossy_utf8(path);
    return value.dump();
}

// The returned list and its strings belong to the caller, so both are freed once converted into
// JSON.
std::string paths_json(GtkFileChooser* chooser) {
    nlohmann::json paths = nlohmann::json::array();
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* n = names; n != nullptr; n = n->next) {
        paths.push_back(platform::to_lossy_utf8(static_cast<const char*>(n->data)));
    }
    g_slist_free_full(names, g_free);
    return paths.dump();
}

// Ends the dialog: the page is answered and the dialog released.
void finish(PendingFileDialog* pending, std::string answer) {
    // Takes ownership: pending is deleted when this returns, so every caller returns right after
    // calling finish.
    std::unique_ptr<PendingFileDialog> done(pending);
    done->responder->resolve(std::move(answer));
}

// The path to save to: the chosen one with the chosen filter's extension added to its name.
std::string save_path(const PendingFileDialog& pending, const char* chosen) {
    GtkFileFilter* current = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(pending.dialog.get()));
    const auto it = std::find_if(pending.filters.begin(), pending.filters.end(),
                                 [&](const FilterExtensions& f) { return f.filter == current; });
    // No filter chosen, or one that add_filters did not add, leaves the path as the user typed it.
    if (it == pending.filters.end()) return chosen;
    g_autofree gchar* name = g_path_get_basename(chosen);
    const std::string named = name_with_filter_extension(name, it->extensions);
    // An unchanged name keeps the chosen string as it is, rather than one rebuilt from folder and
    // name.
    if (named == name) return chosen;
    g_autofree gchar* folder = g_path_get_dirname(chosen);
    g_autofree gchar* path = g_build_filename(folder, named.c_str(), nullptr);
    return path;
}

struct ReplaceQuestion {
    PendingFileDialog* pending;
    std::string chosen;  // as the user gave it, to choose again from
    std::string path;
};

void on_replace_answered(GtkDialog* question, gint response, gpointer data) {
    // Owns the question's data from here; both it and the question are gone when this returns,
    // whatever the answer.
    std::unique_ptr<ReplaceQuestion> asked(static_cast<ReplaceQuestion*>(data));
    gtk_widget_destroy(GTK_WIDGET(question));
    if (response == GTK_RESPONSE_ACCEPT) {
        finish(asked->pending, path_json(asked->path.c_str()));
        return;
    }
    // Declining goes back to the choice of a name, with the one given before.
    auto* dialog = asked->pending->dialog.get();
    // Unblocked before showing again, so the next accept reaches on_file_chosen.
    g_signal_handler_unblock(dialog, asked->pending->response_handler);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    g_autofree gchar* folder = g_path_get_dirname(asked->chosen.c_str());
    // The name as first given, without the added extension, so the user edits what they typed.
    g_autofree gchar* name = g_filename_display_basename(asked->chosen.c_str());
    gtk_file_chooser_set_current_folder(chooser, folder);
    gtk_file_chooser_set_current_name(chooser, name);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// GTK's own question would name the file as typed, so the shell asks about the name it saves.
void ask_to_replace(PendingFileDialog* pending, std::string chosen, std::string path) {
    // One question at a time: a second accept still queued for the dialog must not ask again.
    g_signal_handler_block(pending->dialog.get(), pending->response_handler);
    g_autofree gchar* name = g_filename_display_basename(path.c_str());
    g_autofree gchar* folder_path = g_path_get_dirname(path.c_str());
    g_autofree gchar* folder = g_filename_display_basename(folder_path);
    GtkWidget* question = gtk_message_dialog_new(
        pending->parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
        "A file named \xe2\x80\x9c%s\xe2\x80\x9d already exists. Do you want to replace it?", name);
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(question),
        "The file already exists in \xe2\x80\x9c%s\xe2\x80\x9d. Replacing it will overwrite its "
        "contents.",
        folder);
    gtk_window_set_title(GTK_WINDOW(question), "Replace File");
    gtk_dialog_add_button(GTK_DIALOG(question), "_Cancel", GTK_RESPONSE_CANCEL);
    GtkWidget* replace = gtk_dialog_add_button(GTK_DIALOG(question), "_Replace", GTK_RESPONSE_ACCEPT);
    gtk_style_context_add_class(gtk_widget_get_style_context(replace), "destructive-action");
    gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_ACCEPT);
    // Freed by on_replace_answered.
    auto* asked = new ReplaceQuestion{pending, std::move(chosen), std::move(path)};
    g_signal_connect(question, "response", G_CALLBACK(on_replace_answered), asked);
    gtk_widget_show(question);
}

// Cancel, a multiple open, a missing filename and a single open each finish at once. Only a single
// save can go on to the replace question, which then owns the end of the dialog.
void on_file_chosen(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<PendingFileDialog*>(data);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    if (response != GTK_RESPONSE_ACCEPT) {
        finish(pending, "null");
        return;
    }
    if (pending->multiple) {
        finish(pending, paths_json(chooser));
        return;
    }
    g_autofree gchar* chosen = gtk_file_chooser_get_filename(chooser);
    if (chosen == nullptr) {
        finish(pending, "null");
        return;
    }
    // Folder selection also comes through here, since it uses the open kind.
    if (pending->kind == FileDialogKind::open) {
        finish(pending, path_json(chosen));
        return;
    }
    std::string path = save_path(*pending, chosen);
    if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        // chosen is copied into a std::string before its g_autofree buffer is freed on return.
        ask_to_replace(pending, chosen, std::move(path));
        return;
    }
    finish(pending, path_json(path.c_str()));
}

}  // namespace

// Nothing is answered here: the PendingFileDialog made below lives until finish deletes it, and
// the responder is answered only from the dialog's callbacks.
void show_file_dialog(GtkWindow* parent, FileDialogKind kind, const nlohmann::json& options,
                      std::shared_ptr<Responder> responder) {
    const bool saving = kind == FileDialogKind::save;
    // Folder selection and multiple choice are open-only; a save ignores both flags.
    const bool directory = !saving && flag_option(options, "directory");
    const auto action = saving      ? GTK_FILE_CHOOSER_ACTION_SAVE
                        : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
    auto title = text_option(options, "title");
    if (title.empty()) title = saving ? "Save File" : directory ? "Select Folder" : "Open File";
    auto* pending = new PendingFileDialog{
        GlibOwner<GtkFileChooserNative>(
            gtk_file_chooser_native_new(title.c_str(), parent, action, nullptr, nullptr)),
        parent, std::move(responder), kind, !saving && flag_option(options, "multiple"), {}};
    auto* chooser = GTK_FILE_CHOOSER(pending->dialog.get());
    gtk_file_chooser_set_select_multiple(chooser, pending->multiple);
    // filters starts empty in the initializer and is filled once the chooser exists.
    pending->filters = add_filters(chooser, options);
    apply_default_path(chooser, text_option(options, "defaultPath"), kind);
    auto* dialog = GTK_NATIVE_DIALOG(pending->dialog.get());
    gtk_native_dialog_set_modal(dialog, TRUE);
    // Connected before showing so no response is missed; the id is stored for ask_to_replace.
    pending->response_handler =
        g_signal_connect(dialog, "response", G_CALLBACK(on_file_chosen), pending);
    gtk_native_dialog_show(dialog);
}

}  // namespace kelvo::shell
