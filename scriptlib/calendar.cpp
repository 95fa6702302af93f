/*
 * Converts between calendar parts and the scripts' date-time numbers, whose whole part counts days
 * from 30 December 1899 and whose fraction is the elapsed part of that day. MakeDate and MakeTime
 * build such a number through the days-from-1970 helpers and kEpoch. DecodeDateTime splits a
 * number back into parts rounded to the millisecond, and NowValue builds one from the local clock.
 * FormatDateTimeText walks a pattern of letter runs, quoted text and am/pm markers, expanding a
 * style's own formats at most kMaxNesting deep. ParseDate and ParseTime read text with a small
 * Scanner, using the separators, field order and am/pm words of a DateTimeStyle.
 */
#include "scriptlib/calendar.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "base/cp1251.h"

namespace zorvik::scriptlib {

namespace {

// 24 * 60 * 60 * 1000 milliseconds.
constexpr int64_t kMsPerDay = 86400000;
// Day numbers of 1 January 0001 and 31 December 9999.
constexpr int64_t kFirstDay = -693593;
constexpr int64_t kLastDay = 2958465;

// Days from 1 January 1970 of a proleptic Gregorian date (Howard Hinnant's
// days_from_civil), and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Counting the year from March puts the leap day last. Tracing 1970-01-01: y=1969, era=4,
    // yoe=369, doy=306, doe=134685+92-3+306=135080, and 4*146097+135080-719468 gives 0.
    y -= m <= 2;
    // Subtracting 399 before dividing makes the division round down for negative years, so y=-1
    // falls in era -1 rather than 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil: z=0 gives 1970, month 1, day 1, and kEpoch gives 30 December 1899.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Day 0 of the scripts, 30 December 1899, counted from 1 January 1970.
const int64_t kEpoch = DaysFromCivil(1899, 12, 30);

// Only ASCII letters change; every other byte is returned as it is.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool StartsNoCase(std::string_view s, size_t at, std::string_view word) {
    if (s.size() - at < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (Upper(s[at + k]) != Upper(word[k])) return false;
    return true;
}

// Pads with zeros to at least `digits` without cutting longer numbers: (7, 2) gives "07" and
// (2024, 2) gives "2024".
void AppendNumber(std::string& out, int value, int digits) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < digits) out.append(static_cast<size_t>(digits) - s.size(), '0');
    out += s;
}

// An hour is on the 12-hour clock when an am/pm marker follows it before
// the next hour letter.
bool TwelveHourClockAhead(std::string_view p, size_t from) {
    // Quoted text is skipped, so "hh 'am/pm'" stays on the 24-hour clock, and an unclosed quote
    // ends the search with false. In "hh:nn hh am/pm" the first hour is 24-hour, because the
    // second "h" stops the search.
    for (size_t i = from; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '\'' || c == '"') {
            size_t close = p.find(c, i + 1);
            if (close == std::string_view::npos) return false;
            i = close;
            continue;
        }
        if (Upper(c) == 'H') return false;
        if (StartsNoCase(p, i, "am/pm") || StartsNoCase(p, i, "a/p") || StartsNoCase(p, i, "ampm")) return true;
    }
    return false;
}

constexpr int kMaxNesting = 3;

// pattern -> { quoted | "/" | ":" | marker | letters | other character }
void AppendFormatted(std::string& out, std::string_view p, const DateTimeParts& t, const DateTimeStyle& s,
                     int depth) {
    // Stops styles whose formats refer to one another (a short date containing "c") from recursing
    // without end; at the limit nothing more is written.
    if (depth >= kMaxNesting) return;
    auto nested = [&](const std::string& format) { AppendFormatted(out, format, t, s, depth + 1); };
    char last = 0;  // the previous letter field, upper case
    for (size_t i = 0; i < p.size();) {
        const char c = p[i];
        if (c == '\'' || c == '"') {
            size_t close = p.find(c, i + 1);
            // An unclosed quote copies the rest of the pattern literally, and i passes the end,
            // ending the loop.
            if (close == std::string_view::npos) close = p.size();
            out.append(p.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        // Separators come from the style: "dd/mm" with a "." date separator gives "05.03".
        if (c == '/' || c == ':') {
            out += c == '/' ? s.dateSeparator : s.timeSeparator;
            ++i;
            continue;
        }
        if (StartsNoCase(p, i, "am/pm")) {
            // At hour 14 the two characters from i + 3 are taken, so "AM/PM" writes "PM" and
            // "am/pm" writes "pm".
            out.append(p.substr(t.hour < 12 ? i : i + 3, 2));  // in the pattern's own letter case
            i += 5;
            continue;
        }
        if (StartsNoCase(p, i, "a/p")) {
            out += p[t.hour < 12 ? i : i + 2];
            i += 3;
            continue;
        }
        if (StartsNoCase(p, i, "ampm")) {
            out += t.hour < 12 ? s.am : s.pm;
            i += 4;
            continue;
        }
        char letter = Upper(c);
        // Characters that are not field letters are copied unchanged.
        if (std::string_view("CDYMHNSZT").find(letter) == std::string_view::npos) {
            out += c;
            ++i;
            continue;
        }
        // n is the length of the run of one letter in either case: "yyyy" gives 4 and "Mmm" gives
        // 3.
        size_t n = 1;
        while (i + n < p.size() && Upper(p[i + n]) == letter) ++n;
        // Months right after an hour are minutes ("hh:mm").
        if (letter == 'M' && last == 'H') letter = 'N';
        // Separators, quotes and other characters do not reset `last`, which is why "hh:mm" reads
        // minutes. In "hh mm mm" the second run follows a minute field and is read as a month.
        last = letter;
        switch (letter) {
            case 'C':
                nested(s.shortDate);
                out += ' ';
                nested(s.longTime);
                break;
            case 'D':
                // "d" and "dd" give the number, "ddd" and "dddd" the short and long day names
                // indexed by dayOfWeek 1..7, "ddddd" the short date, and longer runs the long
                // date.
                if (n <= 2) AppendNumber(out, t.day, static_cast<int>(n));
                else if (n == 3) out += s.shortDayNames[static_cast<size_t>(t.dayOfWeek - 1)];
                else if (n == 4) out += s.longDayNames[static_cast<size_t>(t.dayOfWeek - 1)];
                else if (n == 5) nested(s.shortDate);
                else nested(s.longDate);
                break;
            case 'Y':
                // A year of 2024 gives "24" for "yy"; "yyy" and longer give four digits, so year 5
                // becomes "0005".
                if (n <= 2) AppendNumber(out, t.year % 100, 2);
                else AppendNumber(out, t.year, 4);
                break;
            case 'M':
                if (n <= 2) AppendNumber(out, t.month, static_cast<int>(n));
                else if (n == 3) out += s.shortMonthNames[static_cast<size_t>(t.month - 1)];
                else out += s.longMonthNames[static_cast<size_t>(t.month - 1)];
                break;
            case 'H': {
                int hour = t.hour;
                // On the 12-hour clock, 0 becomes 12, 13 becomes 1, and 12 stays 12.
                if (TwelveHourClockAhead(p, i + n)) hour = hour % 12 == 0 ? 12 : hour % 12;
                AppendNumber(out, hour, n == 1 ? 1 : 2);
                break;
            }
            case 'N': AppendNumber(out, t.minute, n == 1 ? 1 : 2); break;
            case 'S': AppendNumber(out, t.second, n == 1 ? 1 : 2); break;
            // "z" and "zz" give the milliseconds unpadded, longer runs pad to three: 7 gives "7"
            // or "007".
            case 'Z': AppendNumber(out, t.millisecond, n < 3 ? 1 : 3); break;
            case 'T': nested(n == 1 ? s.shortTime : s.longTime); break;
        }
        // The whole run is consumed, so overlong runs such as "hhh" act as the longest supported
        // form.
        i += n;
    }
}

// --- reading dates and times -------------------------------------------------------

struct Scanner {
    // The text being read and a cursor into it. Literal and Word restore the cursor, skipped
    // blanks included, when they fail; Number does not give back the blanks it skipped.
    std::string_view s;
    size_t i = 0;

    bool AtEnd() const { return i >= s.size(); }
    void Blanks() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    // Up to nine digits, after blanks unless `tight`.
    bool Number(int& value, int* digits = nullptr, bool tight = false) {
        if (!tight) Blanks();
        size_t start = i;
        int v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // Nine digits keep v below 2^31; a tenth digit fails the whole number.
            if (i - start >= 9) return false;
            v = v * 10 + (s[i] - '0');
            ++i;
        }
        if (i == start) return false;
        value = v;
        if (digits) *digits = static_cast<int>(i - start);
        return true;
    }
    bool Literal(std::string_view text) {
        size_t save = i;
        Blanks();
        if (!text.empty() && s.substr(i, text.size()) == text) {
            i += text.size();
            return true;
        }
        i = save;
        return false;
    }
    bool Word(std::string_view word) {
        size_t save = i;
        Blanks();
        // The size is checked before comparing, and the comparison ignores case in cp1251, so
        // localized am/pm words match in either case.
        if (!word.empty() && s.size() - i >= word.size() && EqualsIgnoreCaseCp1251(s.substr(i, word.size()), word)) {
            i += word.size();
            return true;
        }
        i = save;
        return false;
    }
};

// The order of day, month and year in a date format: "MDY", "DMY" or "YMD".
std::string FieldOrder(std::string_view format) {
    // "dd.mm.yyyy" gives "DMY" and "yyyy-mm-dd" gives "YMD". Repeated letters count once, missing
    // ones are added in M, D, Y order ("dd/mm" gives "DMY", "" gives "MDY"), and an unclosed quote
    // stops the scan.
    std::string order;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '\'' || c == '"') {
            size_t close = format.find(c, i + 1);
            if (close == std::string_view::npos) break;
            i = close;
            continue;
        }
        const char u = Upper(c);
        if ((u == 'D' || u == 'M' || u == 'Y') && order.find(u) == std::string::npos) order += u;
    }
    for (char u : std::string_view("MDY"))
        if (order.find(u) == std::string::npos) order += u;
    return order;
}

// A year of one or two digits within 50 years of the current year.
int WindowYear(int twoDigits, int currentYear) {
    // With 2024 as the current year, 30 gives 2030, 80 gives 2080 and then 1980, and 74 gives
    // 2074; results lie in (current - 50, current + 50].
    int year = currentYear / 100 * 100 + twoDigits;
    if (year > currentYear + 50) year -= 100;
    else if (year <= currentYear - 50) year += 100;
    return year;
}

// "AM" gives 0, "PM" 12, no marker -1.
int Marker(Scanner& sc, const DateTimeStyle& style) {
    // The style's words are tried first, then the English ones, all ignoring case; a failed
    // attempt leaves the cursor where it was.
    if (sc.Word(style.am) || sc.Word("AM")) return 0;
    if (sc.Word(style.pm) || sc.Word("PM")) return 12;
    return -1;
}

}  // namespace

// 1900 is not a leap year, but 2000 is.
bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must lie in 1..12; MakeDate checks it before calling.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<double> MakeDate(int64_t year, int64_t month, int64_t day) {
    // The day's upper bound is checked only after the month is known valid, so DaysInMonth stays
    // inside its table. MakeDate(1899, 12, 30) gives 0 and MakeDate(1900, 1, 1) gives 2.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
    if (day > DaysInMonth(static_cast<int>(year), static_cast<int>(month))) return std::nullopt;
    return static_cast<double>(DaysFromCivil(year, month, day) - kEpoch);
}

std::optional<double> MakeTime(int64_t hour, int64_t minute, int64_t second, int64_t millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return std::nullopt;
    // 12:00:00.000 gives 43200000 ms, which is 0.5; 18:00 gives 0.75.
    const int64_t ms = ((hour * 60 + minute) * 60 + second) * 1000 + millisecond;
    return static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

std::optional<DateTimeParts> DecodeDateTime(double value) {
    // A day of slack on either side lets rounding settle first; the exact range is checked on the
    // whole day below.
    if (!std::isfinite(value) || value < kFirstDay - 1 || value > kLastDay + 1) return std::nullopt;
    // Rounding to the nearest millisecond can carry a value just below midnight into the next day.
    const int64_t total = std::llround(value * static_cast<double>(kMsPerDay));
    int64_t day = total / kMsPerDay;
    int64_t ms = total % kMsPerDay;
    // Division truncates toward zero, so negatives are shifted back one day: -0.25 gives day 0 and
    // ms -21600000, which becomes day -1 at 18:00, 29 December 1899.
    if (ms < 0) {
        ms += kMsPerDay;
        --day;
    }
    if (day < kFirstDay || day > kLastDay) return std::nullopt;
    DateTimeParts t;
    CivilFromDays(day + kEpoch, t.year, t.month, t.day);
    t.hour = static_cast<int>(ms / 3600000);
    t.minute = static_cast<int>(ms / 60000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.millisecond = static_cast<int>(ms % 1000);
    // Day 0 was a Saturday.
    t.dayOfWeek = static_cast<int>(((day % 7) + 7 + 6) % 7) + 1;
    return t;
}

double NowValue() {
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    // localtime_r is the reentrant POSIX form; local now holds the local calendar fields of that
    // second.
    localtime_r(&seconds, &local);
    double date = MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).value_or(0);
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
    // ms % 1000 restores the milliseconds that the whole-second conversion dropped.
    double time = MakeTime(local.tm_hour, local.tm_min, second, ms % 1000).value_or(0);
    return date + time;
}

std::string FormatDateTimeText(std::string_view pattern, const DateTimeParts& t, const DateTimeStyle& style) {
    std::string out;
    AppendFormatted(out, pattern, t, style, 0);
    return out;
}

std::optional<double> ParseDate(std::string_view text, const DateTimeStyle& style, int currentYear) {
    Scanner sc{text};
    int n[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    // Two or three numbers joined by the date separator, with blanks allowed around them; any
    // trailing text fails.
    if (!sc.Number(n[0], &digits[0]) || !sc.Literal(style.dateSeparator) || !sc.Number(n[1], &digits[1]))
        return std::nullopt;
    const bool withYear = sc.Literal(style.dateSeparator);
    if (withYear && !sc.Number(n[2], &digits[2])) return std::nullopt;
    sc.Blanks();
    if (!sc.AtEnd()) return std::nullopt;

    std::string order = FieldOrder(style.shortDate);
    int year = currentYear, month = 0, day = 0;
    // Without a year, the remaining two fields take the numbers in order and the year stays
    // currentYear. With "dd.mm.yyyy", "5.3" gives 5 March of the current year.
    if (!withYear) order.erase(order.find('Y'), 1);
    for (size_t k = 0; k < order.size(); ++k) {
        switch (order[k]) {
            // The digit count decides windowing: in 2024, "24" gives 2024, but "0024" gives year
            // 24.
            case 'Y': year = digits[k] <= 2 ? WindowYear(n[k], currentYear) : n[k]; break;
            case 'M': month = n[k]; break;
            default: day = n[k]; break;
        }
    }
    return MakeDate(year, month, day);
}

std::optional<double> ParseTime(std::string_view text, const DateTimeStyle& style) {
    Scanner sc{text};
    // The marker may come before the hour ("PM 3:15") or after the time, where it is tried again
    // below.
    int base = Marker(sc, style);
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (!sc.Number(hour)) return std::nullopt;
    if (sc.Literal(style.timeSeparator)) {
        if (!sc.Number(minute)) return std::nullopt;
        if (sc.Literal(style.timeSeparator)) {
            if (!sc.Number(second)) return std::nullopt;
            // The fraction follows the seconds without blanks and has at most three digits: ".5"
            // gives 500 ms, ".05" gives 50, ".123" gives 123.
            if (sc.i < text.size() && text[sc.i] == '.') {
                ++sc.i;
                int digits = 0;
                int fraction = 0;
                if (!sc.Number(fraction, &digits, true) || digits > 3) return std::nullopt;
                ms = fraction * (digits == 1 ? 100 : digits == 2 ? 10 : 1);
            }
        }
    }
    // Only when no marker came first; in "PM 3 PM" the second marker stays unread and the AtEnd
    // check fails.
    if (base < 0) base = Marker(sc, style);
    sc.Blanks();
    if (!sc.AtEnd()) return std::nullopt;
    if (base >= 0) {
        // With a marker the hour must be 1..12: "12 AM" gives 0, "12 PM" gives 12, "3 PM" gives
        // 15, and "13 PM" fails.
        if (hour < 1 || hour > 12) return std::nullopt;
        hour = hour % 12 + base;
    }
    return MakeTime(hour, minute, second, ms);
}

}  // namespace zorvik::scriptlib
