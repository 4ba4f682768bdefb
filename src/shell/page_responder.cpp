/*
 * Routes resolve, reject and destruction through finish, so only the first answer reaches the
 * queue.
 */
#include "shell/page_responder.h"

namespace kelvo::shell {

PageResponder::~PageResponder() {
    finish(false, "The command ended without an answer");
}

void PageResponder::finish(bool ok, std::string text) {
    // The atomic exchange turns every later or racing call into a no-op.
    if (answered_.exchange(true, std::memory_order_acq_rel)) return;
    queue_->answer(std::move(reply_), ok, std::move(text));
}

}  // namespace kelvo::shell
