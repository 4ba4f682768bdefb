// The program as the end-to-end tests drive it: the same window, with WebDriver automation
// allowed.
#include "shell/run.h"

int main() {
    kelvo::shell::run(kelvo::EMBEDDED_ASSETS, kelvo::shell::RunMode::automation);
}
