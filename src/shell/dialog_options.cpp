/*
 * Reads dialog options from the page's JSON, treating a missing or mistyped option as absent
 * instead of failing.
 */
#include "shell/dialog_options.h"

namespace kelvo::shell {

// E.g. {options: {title: "x"}} yields the inner object, {options: 5} the arguments themselves; the
// result refers into args.
const nlohmann::json& dialog_options_of(const nlohmann::json& args) {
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

}  // namespace kelvo::shell
