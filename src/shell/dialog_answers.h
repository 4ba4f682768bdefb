#pragma once

#include <optional>
#include <string>

namespace kelvo::shell {

// The end-to-end tests cannot click inside a native file dialog reliably, so the test
// executable may take a file dialog's answer from a file instead. Only the test executable
// calls `answer_file_dialogs_from`; the product never does, so it always shows its dialogs.
void answer_file_dialogs_from(std::string path);

// The JSON answer (null, a path or a list of paths) waiting in the answer file, which is removed
// so that each answer serves one dialog. Nothing when no file is named or none is waiting; then
// the real dialog is shown.
std::optional<std::string> take_file_dialog_answer();

}  // namespace kelvo::shell
