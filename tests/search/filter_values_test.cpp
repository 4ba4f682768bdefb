/*
 * Tests the pure text helpers behind search filters using tables of cases. The helpers cover path
 * normalization, reading a size bound and its unit as a byte count, reading a calendar date, and
 * turning a date into Unix seconds. parse_date_end is checked against day_start rather than
 * against raw numbers, so those checks rely on day_start being correct. Each loop puts the input
 * into the failure message, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include "search/filters.h"

namespace kelvo::search {
namespace {

// The largest std::uint64_t, spelled out so the size cases can hit the exact point where a byte
// count stops fitting.
constexpr std::uint64_t U64_MAX = 18446744073709551615ULL;

// The table shows the rule. White space is trimmed at both ends, backslashes become slashes, and
// ASCII letters fold to lower case. Trailing slashes are dropped unless that would empty the path,
// so "///" stays "/" and "C:\\" becomes "c:". Leading doubled slashes survive, as in the share
// path.
TEST(NormalizeFilterPath, PureTextRule) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {" C:\\Users\\Me\\ ", "c:/users/me"},
        {"C:\\", "c:"},
        {"D:/Temp//", "d:/temp"},
        {"\\\\Server\\Share\\", "//server/share"},
        {"\\", "/"},
        {"///", "/"},
        {"/", "/"},
        {"/Data/Sub/", "/data/sub"},
        {"/a/./b//c/..", "/a/./b//c/.."},    // nothing is resolved or merged
        {"\t \xE3\x80\x80", ""},             // U+3000 is white space
        {"/\xC3\x84RGER", "/\xC3\x84rger"},  // only ASCII letters fold
        {"/bad\xFF", "/bad\xEF\xBF\xBD"},    // invalid UTF-8 becomes U+FFFD
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_filter_path(c.in), c.out) << c.in;
}

// The value takes at most one leading '+', then digits, then an optional fraction with digits on
// both sides of the point. The unit is trimmed and read without regard to case: KB, MB and GB
// multiply by powers of 1024, and any other unit counts as bytes. Fractions are cut toward zero:
// 1.5 B gives 1 and 0.25 KB gives 256. The cut uses the exact decimal, so a fraction just below
// 1/1024 KB gives 0, not 1.
TEST(ParseSizeBound, NumbersUnitsAndOverflow) {
    struct Case {
        const char* value;
        const char* unit;
        // An empty optional means the bound is rejected.
        std::optional<std::uint64_t> bytes;
    };
    // 17179869184 GB is 2^34 * 2^30 = 2^64, one past U64_MAX, so it fails. One GB less fits, and
    // adding a fraction below one truncates to exactly U64_MAX.
    const Case cases[] = {
        {"+10", " kb ", 10240},
        {" 007 ", "B", 7},
        {"3", "MB", 3ULL << 20},
        {"2", "gB", 2ULL << 30},
        {"5", "", 5},
        {"5", "TB", 5},
        {"5", "KiB", 5},
        {"10 KB", "B", std::nullopt},
        {"-5", "B", std::nullopt},
        {"+", "B", std::nullopt},
        {"-", "B", std::nullopt},
        {"++5", "B", std::nullopt},
        {"1.5", "B", 1},
        {"1.5", "MB", 1572864},
        {" 0.25 ", "KB", 256},
        {"0.0009765625", "KB", 1},
        {"0.00097656249999999999999999", "KB", 0},
        {"1.", "B", std::nullopt},
        {".5", "B", std::nullopt},
        {"1.5.2", "B", std::nullopt},
        {"1e3", "B", std::nullopt},
        {"-0.5", "B", std::nullopt},
        {"1,000", "B", std::nullopt},
        {"1 0", "B", std::nullopt},
        {"", "B", std::nullopt},
        {"18446744073709551615", "B", U64_MAX},
        {"18446744073709551616", "B", std::nullopt},
        {"17179869184", "GB", std::nullopt},
        {"17179869183", "GB", 17179869183ULL * 1073741824ULL},
        {"17179869183.999999999999", "GB", U64_MAX},
        {"17179869184.0", "GB", std::nullopt},
        {"18446744073709551615.5", "KB", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_size_bound(c.value, c.unit), c.bytes) << c.value << " " << c.unit;
}

// A year of more than four digits needs a sign, so "+20240" is read but "20240" is not. A signed
// year may carry any number of leading zeros. Months and days take one or two digits. White space
// may follow a dash, not precede one, and nothing may trail. Years run from -262143 to +262142,
// and the Gregorian leap rules apply to year 0 and to negative years.
TEST(ParseFilterDate, AcceptedSyntax) {
    struct Case {
        const char* text;
        std::optional<CalendarDate> date;
    };
    const Case cases[] = {
        {"2024-01-05", CalendarDate{2024, 1, 5}},
        {"2024-1-5", CalendarDate{2024, 1, 5}},
        {"0005-01-01", CalendarDate{5, 1, 1}},
        {"+20240-01-05", CalendarDate{20240, 1, 5}},
        {"-44-03-15", CalendarDate{-44, 3, 15}},
        {"2024-01- 5", CalendarDate{2024, 1, 5}},
        {"2024-\xC2\xA0"
         "01-05",
         CalendarDate{2024, 1, 5}},
        {"24-01-05", CalendarDate{24, 1, 5}},
        {"2024-02-29", CalendarDate{2024, 2, 29}},
        {"2000-02-29", CalendarDate{2000, 2, 29}},
        {"0-02-29", CalendarDate{0, 2, 29}},
        {"+0000000000002024-01-05", CalendarDate{2024, 1, 5}},
        {"-262143-01-01", CalendarDate{-262143, 1, 1}},
        {"+262142-12-31", CalendarDate{262142, 12, 31}},
        {"2024/01/05", std::nullopt},
        {"2024 -01-05", std::nullopt},
        {"20240-01-05", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2024-00-10", std::nullopt},
        {"2024-01-00", std::nullopt},
        {"2024-04-31", std::nullopt},
        {"2023-02-29", std::nullopt},
        {"1900-02-29", std::nullopt},
        {"2024-001-05", std::nullopt},
        {"2024-01-05T00:00", std::nullopt},
        {"2024-01-05 ", std::nullopt},
        {"+262143-01-01", std::nullopt},
        {"-262144-12-31", std::nullopt},
        {"+-5-01-01", std::nullopt},
        {"+-01-01", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_filter_date(c.text), c.date) << c.text;
}

// Worked example: 2024-01-05 is 19727 days after 1970-01-01, and 19727 * 86400 = 1704412800. Dates
// before the epoch give negative seconds.
TEST(DayStart, UnixSecondsOfMidnightUtc) {
    struct Case {
        CalendarDate date;
        std::int64_t seconds;
    };
    const Case cases[] = {
        {{1970, 1, 1}, 0},
        {{1970, 1, 2}, 86400},
        {{1969, 12, 31}, -86400},
        {{2024, 1, 5}, 1704412800},
        {{2000, 3, 1}, 951868800},
        {{0, 1, 1}, -62167219200},
        {{-262143, 1, 1}, -8334601228800},
        {{262142, 12, 31}, 8210266790400},
    };
    for (const auto& c : cases) EXPECT_EQ(day_start(c.date), c.seconds) << c.date.year;
}

// The end bound is the midnight after the given day, so a date used as an upper limit covers that
// whole day. Unlike parse_filter_date, surrounding white space is accepted here, as the first case
// shows.
TEST(ParseDateEnd, StartOfTheFollowingDay) {
    EXPECT_EQ(parse_date_end(" 1970-01-01\n"), 86400);
    EXPECT_EQ(parse_date_end("2023-12-31"), day_start({2024, 1, 1}));
    EXPECT_EQ(parse_date_end("2024-02-28"), day_start({2024, 2, 29}));
    EXPECT_EQ(parse_date_end("2023-02-28"), day_start({2023, 3, 1}));
    // The last accepted day has no successor and stands for itself.
    EXPECT_EQ(parse_date_end("+262142-12-31"), day_start({262142, 12, 31}));
    // A day that does not exist yields no bound, as in parse_filter_date.
    EXPECT_EQ(parse_date_end("2024-02-30"), std::nullopt);
}

}  // namespace
}  // namespace kelvo::search
