#pragma once

#include <gtk/gtk.h>

namespace kelvo::shell {

// Tells the user, in a modal error dialog over `window`, that the page kept failing and the
// program will close; once the dialog is closed, destroys `window`, which ends the program as
// closing it always does.
void close_after_page_failures(GtkWindow* window);

}  // namespace kelvo::shell
