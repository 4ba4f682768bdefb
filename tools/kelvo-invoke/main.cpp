// kelvo-invoke: runs the back end's commands from JSON lines on standard input, the way the
// window's shell calls them, and writes every answer and channel message as a JSON line.
//
//   in:  {"id": N, "cmd": "NAME", "args": VALUE}     ("payload": "text" sends bytes instead)
//   out: {"id": N, "event": MESSAGE} ... then {"id": N, "ok": VALUE} or {"id": N, "err": "TEXT"}
//
// The value "$channel" under "onEvent" becomes a fresh channel for that call. A line that is
// no call (not a JSON object, no "cmd", a NUL byte in it, nested more than 128 levels deep) is
// answered {"id": ID or null, "err": "TEXT"} and the harness goes on with the next line.

#include <cstdint>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "call_output.h"
#include "dispatcher.h"
#include "json/json_nesting.h"
#include "json/json_value_description.h"
#include "json/json_writer.h"
#include "platform/text.h"

namespace {

using kelvo::harness::CallChannel;
using kelvo::harness::CallResponder;
using kelvo::harness::Output;

constexpr std::string_view CHANNEL_PLACEHOLDER = "$channel";

// A line that is no call is answered like one, so every output line has the same form.
void reject_line(Output& output, std::string id_json, std::string error) {
    output.call_started();
    CallResponder(output, std::move(id_json)).reject(std::move(error));
}

// Resolves the channel reference of one call, the way the shell hands over the page's
// channel: `reference` names `channel`; any other value (or any value, when the call has no
// channel) is refused.
kelvo::ChannelResolver resolver_for(std::shared_ptr<CallChannel> channel, std::string reference) {
    return [channel = std::move(channel),
            reference = std::move(reference)](const nlohmann::json& value)
               -> std::expected<std::shared_ptr<kelvo::streaming::Channel>, std::string> {
        if (channel && value == reference) return channel;
        return std::unexpected(kelvo::json::invalid_type_error(value, "a channel"));
    };
}

// Puts a channel reference of this harness in place of the placeholder and returns the
// resolver that knows it.
kelvo::ChannelResolver attach_channel(nlohmann::json& args, Output& output,
                                      const std::string& id_json, std::uint64_t number) {
    if (!args.is_object()) return resolver_for(nullptr, {});
    const auto it = args.find("onEvent");
    if (it == args.end() || *it != CHANNEL_PLACEHOLDER) return resolver_for(nullptr, {});
    std::string reference = "__CHANNEL__:" + std::to_string(number);
    *it = reference;
    return resolver_for(std::make_shared<CallChannel>(output, id_json), std::move(reference));
}

void run_line(const std::string& text, Output& output, std::uint64_t& channels) {
    // Refused before parsing: a NUL would silently end the line, and nesting beyond the
    // bound would exhaust the stack of the parser or of whatever prints the value.
    if (kelvo::platform::has_nul(text)) {
        reject_line(output, "null", "input line holds a NUL byte");
        return;
    }
    if (kelvo::json::json_nesting_exceeds(text)) {
        reject_line(output, "null", "input line is nested too deeply");
        return;
    }
    const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object()) {
        reject_line(output, "null", "input line is not a JSON object");
        return;
    }
    const std::string id_json = line.contains("id") ? line["id"].dump() : "null";
    const auto cmd = line.find("cmd");
    if (cmd == line.end() || !cmd->is_string()) {
        reject_line(output, id_json, "input line has no \"cmd\" text");
        return;
    }

    kelvo::InvokeCall call;
    call.command = cmd->get<std::string>();
    if (const auto payload = line.find("payload"); payload != line.end()) {
        const std::string bytes = payload->is_string() ? payload->get<std::string>() : "";
        call.args = kelvo::BytesPayload{{bytes.begin(), bytes.end()}};
        call.resolve_channel = resolver_for(nullptr, {});
    } else {
        nlohmann::json args = line.value("args", nlohmann::json::object());
        call.resolve_channel = attach_channel(args, output, id_json, ++channels);
        call.args = std::move(args);
    }
    auto responder = std::make_shared<CallResponder>(output, id_json);
    call.responder = responder;

    output.call_started();
    const std::string name = call.command;
    if (!kelvo::invoke_handler(std::move(call))) {
        responder->reject("Command " + name + " not found");
    }
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    Output output(stdout);
    std::uint64_t channels = 0;
    std::string text;
    while (std::getline(std::cin, text)) {
        if (kelvo::platform::trim_white_space(text).empty()) continue;
        run_line(text, output, channels);
    }
    output.wait_until_all_answered();
    return 0;
}
