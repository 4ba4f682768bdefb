#pragma once

#include <cstdint>
#include <memory>

#include "dispatcher.h"
#include "shell/page_queue.h"
#include "streaming/channel.h"

namespace kelvo::shell {

// A channel that the page made for one call; it reaches the page that made it and no other.
class PageChannel final : public streaming::Channel {
  public:
    PageChannel(std::shared_ptr<PageQueue> queue, std::uint64_t page, std::uint64_t id)
        : queue_(std::move(queue)), page_(page), id_(id) {}

    std::expected<void, std::string> send(std::string json) override {
        return queue_->send_message(page_, id_, std::move(json));
    }

    bool wait_for_room(std::chrono::milliseconds at_most) override {
        return queue_->wait_for_room(at_most);
    }

  private:
    std::shared_ptr<PageQueue> queue_;
    std::uint64_t page_;
    std::uint64_t id_;
};

// Turns the page's "__CHANNEL__:<id>" references of the current page into channels.
ChannelResolver make_channel_resolver(std::shared_ptr<PageQueue> queue);

}  // namespace kelvo::shell
