#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "streaming/channel.h"

namespace kelvo {

// Every command's answer: a compact JSON text on success, or an error text.
using CommandResult = std::expected<std::string, std::string>;

// Answers one call exactly once, from any thread.
class Responder {
  public:
    virtual ~Responder() = default;
    virtual void resolve(std::string json) = 0;
    virtual void reject(std::string error) = 0;
};

// A call that carried raw bytes instead of JSON arguments.
struct BytesPayload {
    std::vector<std::uint8_t> bytes;
};

using ChannelResolver =
    std::function<std::expected<std::shared_ptr<streaming::Channel>, std::string>(
        const nlohmann::json& value)>;

// One call of the page, as the shell hands it over.
struct InvokeCall {
    std::string command;
    std::variant<nlohmann::json, BytesPayload> args;
    std::shared_ptr<Responder> responder;
    // Turns the value of a channel argument (`onEvent`) into the channel it names, or fails
    // with the reason text of the argument error.
    ChannelResolver resolve_channel;
};

}  // namespace kelvo
