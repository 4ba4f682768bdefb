#include <algorithm>
#include <charconv>

#include "platform/text.h"
#include "search/filters.h"

namespace kelvo::search {
namespace {

constexpr std::int32_t MIN_YEAR = -262143;
constexpr std::int32_t MAX_YEAR = 262142;
constexpr std::int64_t SECONDS_PER_DAY = 86400;

constexpr bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

std::uint64_t unit_multiplier(std::string_view unit) {
    const std::string upper = [&] {
        std::string u(platform::trim_white_space(unit));
        for (char& c : u)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        return u;
    }();
    if (upper == "KB") return 1ULL << 10;
    if (upper == "MB") return 1ULL << 20;
    if (upper == "GB") return 1ULL << 30;
    return 1;
}

// The whole bytes of a decimal fraction ("5" of "1.5") of `multiplier`, rounded down: the carry
// of multiplying the fraction's digits from the last one, which stays below the multiplier, so
// no digit is lost however many there are.
std::uint64_t fraction_of(std::string_view digits, std::uint64_t multiplier) noexcept {
    std::uint64_t carry = 0;
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        carry = (std::uint64_t(*digit - '0') * multiplier + carry) / 10;
    }
    return carry;
}

// Reads the text as a cursor so that each step of the date syntax consumes its own part.
class DateCursor {
  public:
    explicit DateCursor(std::string_view text) : rest_(text) {}

    bool at_end() const noexcept { return rest_.empty(); }

    bool take(char c) noexcept {
        if (rest_.empty() || rest_.front() != c) return false;
        rest_.remove_prefix(1);
        return true;
    }

    void skip_white_space() noexcept {
        // Trimming both ends only to learn where the leading white space stops.
        const std::string_view trimmed = platform::trim_white_space(rest_);
        rest_.remove_prefix(static_cast<std::size_t>(trimmed.data() - rest_.data()));
    }

    // Up to `max_digits` digits (at least one); saturates instead of overflowing, which is
    // enough because every caller bounds the value well below the saturation point.
    std::optional<std::int64_t> take_number(std::size_t max_digits) noexcept {
        std::size_t n = 0;
        std::int64_t value = 0;
        while (n < rest_.size() && n < max_digits && is_digit(rest_[n])) {
            if (value < 1'000'000'000) value = value * 10 + (rest_[n] - '0');
            ++n;
        }
        if (n == 0) return std::nullopt;
        rest_.remove_prefix(n);
        return value;
    }

  private:
    std::string_view rest_;
};

std::optional<std::int64_t> take_year(DateCursor& cursor) {
    const bool negative = cursor.take('-');
    const bool is_signed = negative || cursor.take('+');
    const auto digits = cursor.take_number(is_signed ? std::string_view::npos : 4);
    if (!digits) return std::nullopt;
    return negative ? -*digits : *digits;
}

constexpr bool is_leap_year(std::int64_t year) noexcept {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr unsigned days_in_month(std::int64_t year, unsigned month) noexcept {
    constexpr unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : DAYS[month - 1];
}

}  // namespace

std::optional<std::uint64_t> parse_size_bound(std::string_view value, std::string_view unit) {
    std::string_view text = platform::trim_white_space(value);
    if (text.starts_with('+')) text.remove_prefix(1);
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    const auto all_digits = [](std::string_view part) {
        return !part.empty() && std::ranges::all_of(part, is_digit);
    };
    if (!all_digits(whole) || (point != std::string_view::npos && !all_digits(fraction))) {
        return std::nullopt;
    }

    std::uint64_t number = 0;
    const auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), number);
    if (ec != std::errc{} || end != whole.data() + whole.size()) return std::nullopt;

    const std::uint64_t multiplier = unit_multiplier(unit);
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(number, multiplier, &bytes)) return std::nullopt;
    if (__builtin_add_overflow(bytes, fraction_of(fraction, multiplier), &bytes)) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<CalendarDate> parse_filter_date(std::string_view text) {
    DateCursor cursor(text);
    const auto year = take_year(cursor);
    if (!year || *year < MIN_YEAR || *year > MAX_YEAR) return std::nullopt;
    if (!cursor.take('-')) return std::nullopt;
    cursor.skip_white_space();
    const auto month = cursor.take_number(2);
    if (!month || *month < 1 || *month > 12) return std::nullopt;
    if (!cursor.take('-')) return std::nullopt;
    cursor.skip_white_space();
    const auto day = cursor.take_number(2);
    if (!day || *day < 1 || *day > days_in_month(*year, unsigned(*month))) return std::nullopt;
    if (!cursor.at_end()) return std::nullopt;
    return CalendarDate{static_cast<std::int32_t>(*year), unsigned(*month), unsigned(*day)};
}

std::int64_t day_start(const CalendarDate& date) noexcept {
    // Days from civil (proleptic Gregorian), in 64-bit arithmetic because the accepted years
    // reach far beyond std::chrono::year.
    const std::int64_t y = std::int64_t{date.year} - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t year_of_era = y - era * 400;
    const std::int64_t m = date.month;
    const std::int64_t day_of_year = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + date.day - 1;
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    const std::int64_t days = era * 146097 + day_of_era - 719468;
    return days * SECONDS_PER_DAY;
}

std::optional<std::int64_t> parse_date_end(std::string_view text) {
    const auto date = parse_filter_date(platform::trim_white_space(text));
    if (!date) return std::nullopt;
    // The last accepted day has no following day; it stands for itself.
    const bool last_day = date->year == MAX_YEAR && date->month == 12 && date->day == 31;
    return day_start(*date) + (last_day ? 0 : SECONDS_PER_DAY);
}

}  // namespace kelvo::search
