#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "dispatcher.h"

namespace kelvo::shell {

enum class FileDialogKind { open, save };

// Shows the open or save dialog of the dialog plug-in over `parent` and answers through
// `responder` once the user has chosen (a path, or a list of paths for a multiple open) or
// cancelled (null). A name typed into the save dialog gets the chosen filter's extension, and
// replacing an existing file is asked about that name.
void show_file_dialog(GtkWindow* parent, FileDialogKind kind, const nlohmann::json& options,
                      std::shared_ptr<Responder> responder);

}  // namespace kelvo::shell
