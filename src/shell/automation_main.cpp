// The program as the end-to-end tests drive it: the same window, with WebDriver automation
// allowed, and file dialogs that may be answered from the file that KELVO_E2E_DIALOG_ANSWERS
// names.
#include <cstdlib>

#include "shell/dialog_answers.h"
#include "shell/run.h"

int main() {
    if (const char* answers = std::getenv("KELVO_E2E_DIALOG_ANSWERS")) {
        kelvo::shell::answer_file_dialogs_from(answers);
    }
    kelvo::shell::run(kelvo::EMBEDDED_ASSETS, kelvo::shell::RunMode::automation);
}
