#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "dispatcher.h"
#include "shell/page_queue.h"

namespace kelvo::shell {

// Answers one page call exactly once, from any thread, through the page queue. A call that
// its command drops without answering is rejected rather than left pending forever.
class PageResponder final : public Responder {
  public:
    PageResponder(std::shared_ptr<PageQueue> queue, std::unique_ptr<ReplyHandle> reply)
        : queue_(std::move(queue)), reply_(std::move(reply)) {}
    ~PageResponder() override;

    void resolve(std::string json) override { finish(true, std::move(json)); }
    void reject(std::string error) override { finish(false, std::move(error)); }

  private:
    void finish(bool ok, std::string text);

    std::shared_ptr<PageQueue> queue_;
    std::unique_ptr<ReplyHandle> reply_;
    std::atomic<bool> answered_{false};
};

}  // namespace kelvo::shell
