/*
 * Resolves the page's channel references into PageChannel objects bound to one page of the shared
 * queue.
 */
#include "shell/page_channel.h"

#include "app/bridge_call.h"

namespace kelvo::shell {

ChannelResolver make_channel_resolver(std::shared_ptr<PageQueue> queue) {
    // Read once, when the resolver is made, so its channels belong to that page and fail once a
    // newer page starts.
    const auto page = queue->current_page();
    return [queue = std::move(queue), page](const nlohmann::json& value)
               -> std::expected<std::shared_ptr<streaming::Channel>, std::string> {
        const auto id = parse_channel_reference(value);
        if (!id) return std::unexpected(id.error());
        return std::make_shared<PageChannel>(queue, page, *id);
    };
}

}  // namespace kelvo::shell
