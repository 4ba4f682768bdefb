#pragma once

#include <gio/gio.h>

#include "app/file_span.h"

namespace kelvo::shell {

// A stream of the span's bytes and no more, which the web view reads a piece at a time off
// the main thread (GIO runs a blocking stream's reads on its own threads). Returns the one
// reference, which the caller owns.
GInputStream* span_input_stream_new(FileSpan span);

}  // namespace kelvo::shell
