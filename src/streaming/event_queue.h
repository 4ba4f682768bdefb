#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace kelvo::streaming {

// Whether a send wakes the receiver, or leaves the item for it to find when it next looks.
enum class Wake : bool { later, now };

// An unbounded first-in first-out queue between one sending and one receiving thread. Sending
// never blocks; it fails once the receiver is gone. The receiver learns when the sender is
// gone, after it has taken every item that was sent.
template <typename T>
class EventQueue {
  public:
    class Sender;
    class Receiver;
    static std::pair<Sender, Receiver> make() {
        auto state = std::make_shared<State>();
        return {Sender(state), Receiver(state)};
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<T> items;
        bool sender_alive = true;
        bool receiver_alive = true;
    };

  public:
    class Sender {
      public:
        Sender(Sender&&) noexcept = default;
        Sender& operator=(Sender&& other) noexcept {
            if (this != &other) {
                close();
                state_ = std::move(other.state_);
            }
            return *this;
        }
        ~Sender() { close(); }

        // False when the receiver is gone; the item is dropped then.
        bool send(T item, Wake wake = Wake::now) {
            {
                std::lock_guard lock(state_->mutex);
                if (!state_->receiver_alive) return false;
                state_->items.push_back(std::move(item));
            }
            if (wake == Wake::now) state_->ready.notify_one();
            return true;
        }

      private:
        friend class EventQueue;
        explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {}
        void close() {
            if (!state_) return;
            {
                std::lock_guard lock(state_->mutex);
                state_->sender_alive = false;
            }
            state_->ready.notify_one();
            state_.reset();
        }
        std::shared_ptr<State> state_;
    };

    enum class Status { item, timeout, disconnected };
    struct Received {
        Status status;
        std::optional<T> item;  // set for Status::item
    };

    class Receiver {
      public:
        Receiver(Receiver&&) noexcept = default;
        Receiver& operator=(Receiver&& other) noexcept {
            if (this != &other) {
                close();
                state_ = std::move(other.state_);
            }
            return *this;
        }
        ~Receiver() { close(); }

        // The next item, waiting until `deadline` at most; items sent before the sender went
        // away are all delivered before `disconnected`.
        Received receive_until(std::chrono::steady_clock::time_point deadline) {
            std::unique_lock lock(state_->mutex);
            const bool woke = state_->ready.wait_until(
                lock, deadline, [&] { return !state_->items.empty() || !state_->sender_alive; });
            Received r{woke ? Status::disconnected : Status::timeout, std::nullopt};
            if (!state_->items.empty()) {
                r.status = Status::item;
                r.item.emplace(std::move(state_->items.front()));
                state_->items.pop_front();
            }
            return r;
        }

      private:
        friend class EventQueue;
        explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}
        void close() {
            if (!state_) return;
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
            state_->items.clear();
        }
        std::shared_ptr<State> state_;
    };
};

}  // namespace kelvo::streaming
