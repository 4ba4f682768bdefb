#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace kelvo::shell {

// The page passes a dialog's options either as the arguments themselves or as {options: {...}}.
const nlohmann::json& dialog_options_of(const nlohmann::json& args);

// An option's text, or an empty text when it is missing or not a text.
std::string text_option(const nlohmann::json& options, const char* key);

// Whether the option is the boolean true.
bool flag_option(const nlohmann::json& options, const char* key);

}  // namespace kelvo::shell
