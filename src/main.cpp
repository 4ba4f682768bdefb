/*
 * Hands control to the shell's run with EMBEDDED_ASSETS in product mode.
 */
#include "shell/run.h"

int main() {
    kelvo::shell::run(kelvo::EMBEDDED_ASSETS, kelvo::shell::RunMode::product);
}
