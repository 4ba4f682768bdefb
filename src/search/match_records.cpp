/*
 * Keeps matches as one growing text of JSON objects, each followed by a comma, plus a vector of
 * where each comma ends, so a record, a run or an array is a slice of that text. add writes a
 * record and then calls added, which appends the comma and records its end. start_of(i) is the
 * previous end, or 0. keep_first and append keep the text and the ends in step by cutting or
 * shifting them.
 */
#include "search/match_records.h"

namespace kelvo::search {

namespace {

// Room made at a list's first record: a few records, whose growth would otherwise copy them.
constexpr std::size_t FIRST_TEXT_ROOM = 1024;
constexpr std::size_t FIRST_RECORDS_ROOM = 8;

}  // namespace

void MatchRecords::add(std::string_view path, const platform::Metadata& metadata) {
    make_first_room();
    write_match(path, metadata, text_);
    added();
}

void MatchRecords::make_first_room() {
    if (!ends_.empty()) return;
    text_.reserve(FIRST_TEXT_ROOM);
    ends_.reserve(FIRST_RECORDS_ROOM);
}

void MatchRecords::added() {
    text_.push_back(',');
    ends_.push_back(text_.size());
}

std::string_view MatchRecords::record(std::size_t i) const noexcept {
    const std::size_t start = start_of(i);
    // Subtracting 1 leaves out the comma: with ends {14, 30}, record 1 starts at 14 and is 15
    // bytes long, and its comma at 29 is not part of it.
    return std::string_view(text_).substr(start, ends_[i] - 1 - start);
}

void MatchRecords::keep_first(std::size_t count) {
    if (count >= size()) return;
    // Cutting the text at the start of record `count` drops that record and every one after it,
    // commas included.
    text_.resize(start_of(count));
    ends_.resize(count);
}

void MatchRecords::append(MatchRecords&& other) {
    // When nothing is held yet, other's buffers are taken whole rather than copied.
    if (empty()) {
        *this = std::move(other);
        return;
    }
    // Other's ends count from the start of its own text, so each is shifted by this text's length:
    // an end of 10 behind 40 bytes becomes 50.
    const std::size_t shift = text_.size();
    text_ += other.text_;
    ends_.reserve(ends_.size() + other.ends_.size());
    for (const std::size_t end : other.ends_) ends_.push_back(end + shift);
    other.clear();
}

void MatchRecords::clear() noexcept {
    text_.clear();
    ends_.clear();
}

void MatchRecords::write_array(std::string& out, std::size_t first, std::size_t count) const {
    if (count == 0) {
        out.append("[]");
        return;
    }
    // The records with the commas between them, in one piece; the last comma becomes the "]".
    const std::size_t start = start_of(first);
    out.push_back('[');
    out.append(std::string_view(text_).substr(start, ends_[first + count - 1] - 1 - start));
    out.push_back(']');
}

std::size_t MatchRecords::array_bytes(std::size_t first, std::size_t count) const noexcept {
    if (count == 0) return 2;
    // One byte for '[' plus the records and their commas, with the last comma's byte standing for
    // the ']'. Records "abc" and "defg" have ends 4 and 9, so 1 + 9 = 10, the length of
    // [abc,defg].
    return 1 + (ends_[first + count - 1] - start_of(first));
}

}  // namespace kelvo::search
