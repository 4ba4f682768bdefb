#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "app/app_context.h"

namespace kelvo {

// One call of the page as its bridge script posts it: the JSON text
// {"key": bridge key, "cmd": name, "args": any JSON value}.
struct PageCall {
    std::string command;
    nlohmann::json args;
};

// Reads a posted message. A message without the current key is refused before anything in it
// is looked at further.
std::expected<PageCall, std::string> parse_page_call(std::string_view message,
                                                     std::string_view bridge_key);

// Where a call goes: one of the program's own commands, a granted shell operation, or nowhere.
struct ToCommand {};
struct ToOperation {
    ShellOperation operation;
};
struct Refused {
    std::string error;
};
using CallRoute = std::variant<ToCommand, ToOperation, Refused>;

CallRoute route_call(std::string_view command, const PermissionGrants& grants);

// The channel id in the page's reference "__CHANNEL__:<id>".
std::expected<std::uint64_t, std::string> parse_channel_reference(const nlohmann::json& value);

}  // namespace kelvo
