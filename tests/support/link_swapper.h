#pragma once

#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kelvo::test {

// Flips the link at `path` from one target to the next, round and round, on a thread of its
// own until it is dropped. Each flip renames a link made beside it over the path, so the path
// always exists and always leads to one of the targets: what races with a lookup is which one.
// The constructor returns once the first flip is done, so the race has begun.
class LinkSwapper {
  public:
    LinkSwapper(std::string path, std::vector<std::string> targets)
        : path_(std::move(path)), targets_(std::move(targets)) {
        thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
        flips_.wait(0);
    }
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;

  private:
    void run(const std::stop_token& stop) {
        const std::string prepared = path_ + ".next";
        for (std::size_t i = 0; !stop.stop_requested(); ++i) {
            ::unlink(prepared.c_str());
            if (::symlink(targets_[i % targets_.size()].c_str(), prepared.c_str()) != 0 ||
                ::rename(prepared.c_str(), path_.c_str()) != 0)
                continue;
            flips_.fetch_add(1);
            flips_.notify_all();
        }
        ::unlink(prepared.c_str());
    }

    std::string path_;
    std::vector<std::string> targets_;
    std::atomic<std::size_t> flips_ = 0;
    std::jthread thread_;  // last: stopped and joined before the members it uses go
};

}  // namespace kelvo::test
