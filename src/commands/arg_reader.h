#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/call.h"
#include "search/query.h"
#include "streaming/channel.h"

namespace kelvo {

// Reads the named arguments of one call, one key at a time. Every failure is the whole text
// that rejects the call: "invalid args `K` for command `C`: " and the reason.
class ArgReader {
  public:
    using Args = std::variant<nlohmann::json, BytesPayload>;

    // Keeps references: the command name, the arguments and the resolver must outlive it.
    ArgReader(std::string_view command, const Args& args, const ChannelResolver& resolve_channel)
        : command_(command), args_(args), resolve_channel_(resolve_channel) {}

    std::expected<std::string, std::string> text(std::string_view key) const;
    std::expected<bool, std::string> flag(std::string_view key) const;
    std::expected<std::vector<std::string>, std::string> texts(std::string_view key) const;
    // Absent and null both give nullopt; a negative or fractional number is an error.
    std::expected<std::optional<std::uint64_t>, std::string> optional_unsigned(
        std::string_view key) const;
    std::expected<search::SearchQuery, std::string> query(std::string_view key) const;
    std::expected<std::shared_ptr<streaming::Channel>, std::string> channel(
        std::string_view key) const;

  private:
    // The key's value; nullptr when the key is absent or the arguments are not an object.
    std::expected<const nlohmann::json*, std::string> lookup(std::string_view key) const;
    std::expected<const nlohmann::json*, std::string> required(std::string_view key) const;
    std::string error(std::string_view key, std::string_view reason) const;

    std::string_view command_;
    const Args& args_;
    const ChannelResolver& resolve_channel_;
};

}  // namespace kelvo
