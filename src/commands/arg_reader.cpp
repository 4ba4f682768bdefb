/*
 * Reads the typed arguments of one command call and turns every failure into one full rejection
 * text. Each reader goes through lookup, which refuses a bytes payload and yields nullptr for an
 * absent key or non-object arguments. required turns that nullptr into a missing-key error, while
 * optional_unsigned takes it as no value. The readers then check the JSON type, and error wraps
 * every reason with the key and the command.
 */
#include "commands/arg_reader.h"

#include <fmt/format.h>

#include "json/json_value_description.h"

namespace kelvo {
namespace {

// These are the names of the expected types passed into the type-error texts.
constexpr std::string_view EXPECTED_STRING = "a string";
constexpr std::string_view EXPECTED_BOOLEAN = "a boolean";
constexpr std::string_view EXPECTED_SEQUENCE = "a sequence";
constexpr std::string_view EXPECTED_UNSIGNED = "an unsigned 64-bit integer";
constexpr std::string_view EXPECTED_CHANNEL = "a channel";

}  // namespace

std::string ArgReader::error(std::string_view key, std::string_view reason) const {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason);
}

std::expected<const nlohmann::json*, std::string> ArgReader::lookup(std::string_view key) const {
    // A bytes payload has no keys, so every key fails here with this text, including an
    // optional_unsigned one.
    if (std::holds_alternative<BytesPayload>(args_)) {
        return std::unexpected(
            error(key, fmt::format("command {} expected a value for key {} but the IPC call used a "
                                   "bytes payload",
                                   command_, key)));
    }
    const nlohmann::json& args = std::get<nlohmann::json>(args_);
    // Arguments that are not an object count as having no keys rather than as an error, so a
    // required key then reports that it is missing.
    if (!args.is_object()) return nullptr;
    const auto it = args.find(key);
    return it == args.end() ? nullptr : &*it;
}

std::expected<const nlohmann::json*, std::string> ArgReader::required(std::string_view key) const {
    auto value = lookup(key);
    // Only a successful lookup that found nothing becomes an error here. A lookup error passes
    // through unchanged, and a JSON null value is still returned.
    if (value && *value == nullptr) {
        return std::unexpected(
            error(key, fmt::format("command {} missing required key {}", command_, key)));
    }
    return value;
}

std::expected<std::string, std::string> ArgReader::text(std::string_view key) const {
    auto value = required(key);
    if (!value) return std::unexpected(std::move(value.error()));
    if (!(*value)->is_string()) {
        return std::unexpected(error(key, json::invalid_type_error(**value, EXPECTED_STRING)));
    }
    return (*value)->get<std::string>();
}

std::expected<bool, std::string> ArgReader::flag(std::string_view key) const {
    auto value = required(key);
    if (!value) return std::unexpected(std::move(value.error()));
    if (!(*value)->is_boolean()) {
        return std::unexpected(error(key, json::invalid_type_error(**value, EXPECTED_BOOLEAN)));
    }
    return (*value)->get<bool>();
}

std::expected<std::vector<std::string>, std::string> ArgReader::texts(std::string_view key) const {
    auto value = required(key);
    if (!value) return std::unexpected(std::move(value.error()));
    const nlohmann::json& list = **value;
    if (!list.is_array()) {
        return std::unexpected(error(key, json::invalid_type_error(list, EXPECTED_SEQUENCE)));
    }
    std::vector<std::string> out;
    out.reserve(list.size());
    // The first element that is not a string rejects the whole list: ["a", 1] fails on the 1, and
    // nothing is returned.
    for (const nlohmann::json& element : list) {
        if (!element.is_string()) {
            return std::unexpected(error(key, json::invalid_type_error(element, EXPECTED_STRING)));
        }
        out.push_back(element.get<std::string>());
    }
    return out;
}

std::expected<std::optional<std::uint64_t>, std::string> ArgReader::optional_unsigned(
    std::string_view key) const {
    auto value = lookup(key);
    if (!value) return std::unexpected(std::move(value.error()));
    const nlohmann::json* number = *value;
    if (number == nullptr || number->is_null()) return std::nullopt;
    // A value stored unsigned is returned as it is; a fractional number falls through to the type
    // error below.
    if (number->is_number_unsigned()) return number->get<std::uint64_t>();
    if (number->is_number_integer()) {
        // Values built in code, and "-0", are stored signed but may still be in range.
        const auto signed_value = number->get<std::int64_t>();
        // -5 gives an invalid-value error; 7 stored signed gives 7.
        if (signed_value >= 0) return static_cast<std::uint64_t>(signed_value);
        return std::unexpected(
            error(key, fmt::format("invalid value: {}, expected {}",
                                   json::describe_json_value(*number), EXPECTED_UNSIGNED)));
    }
    return std::unexpected(error(key, json::invalid_type_error(*number, EXPECTED_UNSIGNED)));
}

std::expected<search::SearchQuery, std::string> ArgReader::query(std::string_view key) const {
    auto value = required(key);
    if (!value) return std::unexpected(std::move(value.error()));
    auto query = search::deserialize_search_query(**value);
    // The query's own error text is wrapped with the key and the command.
    if (!query) return std::unexpected(error(key, query.error()));
    return query;
}

std::expected<std::shared_ptr<streaming::Channel>, std::string> ArgReader::channel(
    std::string_view key) const {
    auto value = required(key);
    if (!value) return std::unexpected(std::move(value.error()));
    // A null value is refused before any resolver is asked.
    if ((*value)->is_null()) {
        return std::unexpected(error(key, json::invalid_type_error(**value, EXPECTED_CHANNEL)));
    }
    // An empty resolver means this call cannot carry channels, so the argument fails here instead
    // of the call throwing bad_function_call.
    if (!resolve_channel_) return std::unexpected(error(key, "no channel can be opened here"));
    auto channel = resolve_channel_(**value);
    if (!channel) return std::unexpected(error(key, channel.error()));
    return channel;
}

}  // namespace kelvo
