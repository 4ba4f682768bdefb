#include "search/tree_walker.h"

#include <cerrno>

#include "platform/path.h"
#include "platform/stat.h"
#include "platform/text.h"

namespace kelvo::search {
namespace {

using platform::DirReader;
using platform::EntryType;
using platform::Metadata;

// The root of a walk is a folder even when another file system is mounted on it.
Metadata as_root(Metadata metadata) {
    if (metadata.reparse_tag == platform::IO_REPARSE_TAG_MOUNT_POINT) {
        metadata.attributes &= ~platform::FILE_ATTRIBUTE_REPARSE_POINT;
        metadata.reparse_tag = 0;
    }
    return metadata;
}

}  // namespace

TreeWalker::TreeWalker(std::string root) : root_(std::move(root)) {}

bool TreeWalker::is_folder() {
    if (error_) return false;
    if (entry_ && entry_->type != EntryType::directory && entry_->type != EntryType::unknown) {
        return false;
    }
    auto m = metadata();
    return m && m->is_directory();
}

std::expected<Metadata, int> TreeWalker::metadata() {
    if (!metadata_) {
        if (entry_) {
            metadata_ = stack_.back().reader.metadata(*entry_);
        } else {
            auto m = platform::path_metadata(root_, platform::FollowLinks::no);
            metadata_ = m ? std::expected<Metadata, int>(as_root(*m)) : m;
        }
    }
    return *metadata_;
}

bool TreeWalker::next() {
    if (descend_ && !error_) {
        descend_ = false;
        if (!enter_current()) return yield_error();
    }
    descend_ = false;
    if (!root_done_) return yield_root();
    while (!stack_.empty()) {
        auto read = stack_.back().reader.next();
        if (!read) {
            stack_.pop_back();
            return yield_error();
        }
        if (*read) return yield_entry(**read);
        stack_.pop_back();
    }
    return false;
}

bool TreeWalker::yield_root() {
    root_done_ = true;
    entry_.reset();
    metadata_.reset();
    error_ = false;
    path_ = root_;
    auto m = metadata();
    if (!m) return yield_error();
    // A root that is a link is entered when it leads to a folder.
    auto followed = platform::path_metadata(root_, platform::FollowLinks::yes);
    descend_ = followed && followed->has(platform::FILE_ATTRIBUTE_DIRECTORY);
    return true;
}

bool TreeWalker::yield_entry(const platform::DirEntry& entry) {
    error_ = false;
    entry_ = entry;
    metadata_.reset();
    path_.resize(stack_.back().path_length);
    platform::append_path_component(path_, entry.name);
    descend_ = is_folder();
    return true;
}

bool TreeWalker::yield_error() {
    error_ = true;
    descend_ = false;
    entry_.reset();
    metadata_.reset();
    return true;
}

bool TreeWalker::enter_current() {
    keep_open_listings_within_cap();
    // A folder below the root is opened relative to its parent's listing where that is still
    // open, and never through a link, so that a folder swapped for a link after it was listed
    // is not entered; paths longer than one system call takes are opened piece by piece.
    auto reader = entry_ ? stack_.back().reader.open_subfolder(*entry_, path_)
                         : DirReader::open(path_);
    if (!reader) return false;
    stack_.push_back(Frame{std::move(*reader), path_.size()});
    return true;
}

void TreeWalker::keep_open_listings_within_cap() {
    std::size_t open = 0;
    for (const Frame& frame : stack_) open += frame.reader.is_open();
    if (open < MAX_OPEN) return;
    for (Frame& frame : stack_) {
        if (!frame.reader.is_open()) continue;
        // A failed read-ahead keeps what it read; that folder then ends early.
        (void)frame.reader.detach();
        return;
    }
}

}  // namespace kelvo::search
