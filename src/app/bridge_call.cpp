/*
 * Turns a message the page posted into a call and decides where it goes. parse_page_call checks
 * the raw text for NUL and nesting depth before the non-throwing JSON parse, and it demands the
 * bridge key before reading "cmd". route_call sends a name that parses as a shell operation to
 * that operation if the grants allow it, refuses it otherwise, and passes any other name on to the
 * program's commands.
 */
#include "app/bridge_call.h"

#include <charconv>

#include "app/bridge_key.h"
#include "json/json_nesting.h"
#include "json/json_value_description.h"
#include "platform/text.h"

namespace kelvo {

std::expected<PageCall, std::string> parse_page_call(std::string_view message,
                                                     std::string_view bridge_key) {
    // A NUL would cut the text short in some reader on the way; nesting beyond the bound
    // would exhaust the stack of whatever reads the value next.
    if (platform::has_nul(message)) return std::unexpected("Bridge message holds a NUL byte");
    if (json::json_nesting_exceeds(message))
        return std::unexpected("Bridge message is nested too deeply");
    // With exceptions off, a parse error yields a discarded value, which is no object and so fails
    // the next check.
    auto parsed = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) return std::unexpected("Malformed bridge message");
    const auto key = parsed.find("key");
    if (key == parsed.end() || !key->is_string() ||
        !keys_equal(key->get_ref<const std::string&>(), bridge_key)) {
        return std::unexpected("The bridge key is missing or wrong");
    }
    const auto cmd = parsed.find("cmd");
    if (cmd == parsed.end() || !cmd->is_string()) {
        return std::unexpected("Malformed bridge message");
    }
    // Moves the command text out of the parsed tree; args stays an empty object when the message
    // has none.
    PageCall call{std::move(cmd->get_ref<std::string&>()), nlohmann::json::object()};
    if (const auto args = parsed.find("args"); args != parsed.end()) call.args = std::move(*args);
    return call;
}

CallRoute route_call(std::string_view command, const PermissionGrants& grants) {
    const auto op = parse_shell_operation(command);
    if (!op) return ToCommand{};
    if (!grants.allows(*op)) return Refused{std::string(command) + " not allowed"};
    return ToOperation{*op};
}

std::expected<std::uint64_t, std::string> parse_channel_reference(const nlohmann::json& value) {
    constexpr std::string_view EXPECTED = "a channel reference";
    if (!value.is_string()) return std::unexpected(json::invalid_type_error(value, EXPECTED));
    constexpr std::string_view PREFIX = "__CHANNEL__:";
    std::string_view text = value.get_ref<const std::string&>();
    std::uint64_t id = 0;
    if (text.starts_with(PREFIX)) {
        text.remove_prefix(PREFIX.size());
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
        // The whole rest must be digits: "__CHANNEL__:12" gives 12, while an empty id, "12x" or a
        // number past 64 bits falls through to the error.
        if (ec == std::errc{} && end == text.data() + text.size() && !text.empty()) return id;
    }
    return std::unexpected("invalid value: " + json::describe_json_value(value) + ", expected " +
                           std::string(EXPECTED));
}

}  // namespace kelvo
