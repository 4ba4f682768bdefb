#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/metadata.h"
#include "search/result.h"

namespace kelvo::search {

// Matches as the JSON objects that the page receives, written once where they are found and
// carried as text from there on: a search may find tens of thousands, and a record of its own
// for each would be built, moved from list to list and freed on another thread on its way to
// the message.
class MatchRecords {
  public:
    // The match at `path`, written as write_match writes it.
    void add(std::string_view path, const platform::Metadata& metadata);

    std::size_t size() const noexcept { return ends_.size(); }
    bool empty() const noexcept { return ends_.empty(); }
    // The JSON object of match `i`.
    std::string_view record(std::size_t i) const noexcept;

    // Keeps the first `count` matches.
    void keep_first(std::size_t count);
    // Moves the matches of `other` behind these.
    void append(MatchRecords&& other);
    void clear() noexcept;

    // Appends the JSON array of `count` matches from match `first` on.
    void write_array(std::string& out, std::size_t first, std::size_t count) const;
    void write_array(std::string& out) const { write_array(out, 0, size()); }
    // The bytes of that array.
    std::size_t array_bytes(std::size_t first, std::size_t count) const noexcept;

    bool operator==(const MatchRecords&) const = default;

  private:
    std::size_t start_of(std::size_t i) const noexcept { return i == 0 ? 0 : ends_[i - 1]; }
    void make_first_room();
    void added();

    // The records each followed by a comma, so that any run of them is a JSON array's inside
    // but for its last comma.
    std::string text_;
    std::vector<std::size_t> ends_;  // where each record's comma ends in text_
};

}  // namespace kelvo::search
