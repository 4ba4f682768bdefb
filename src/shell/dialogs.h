#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "dispatcher.h"

namespace kelvo::shell {

// Shows one native dialog of the dialog plug-in ("open", "save", "message", "confirm", "ask")
// over `parent` and answers through `responder` when the user closes it.
void show_dialog(GtkWindow* parent, std::string_view operation, const nlohmann::json& args,
                 std::shared_ptr<Responder> responder);

}  // namespace kelvo::shell
