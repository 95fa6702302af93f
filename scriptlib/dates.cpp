// Date and time functions of the scripts. Values are reals of the date kind
// counting days from 30 December 1899 (scriptlib/calendar.h); the formats,
// separators and names come from the process locale (scriptlib/locale_style.h).
#include <algorithm>
#include <cmath>
#include <utility>

#include "scriptlib/args.h"
#include "scriptlib/calendar.h"
#include "scriptlib/general.h"
#include "scriptlib/locale_style.h"

namespace zorvik::scriptlib {

namespace {

// Decodes argument `i` as a date-time value and ends the call through Fail for NaN, infinities or
// years outside 1 to 9999, so every caller below works with parts already in range.
DateTimeParts PartsOf(Call& c, size_t i) {
    std::optional<DateTimeParts> t = DecodeDateTime(c.Real(i));
    if (!t) Fail();
    return *t;
}

// When the clock value cannot be decoded, the default parts give year 0, and that is what
// ParseDate then receives as the current year.
int CurrentYear() { return DecodeDateTime(NowValue()).value_or(DateTimeParts{}).year; }

void Now(Call& c) { c.Return(TValue::Date(NowValue())); }
// Days are counted with floor, so flooring the value keeps only today's date at midnight.
void Date(Call& c) { c.Return(TValue::Date(std::floor(NowValue()))); }
// The time alone is the fraction in [0, 1) on day 0: a value of 45000.75 gives 0.75, which is
// 18:00.
void Time(Call& c) {
    double now = NowValue();
    c.Return(TValue::Date(now - std::floor(now)));
}

void DateToStr(Call& c) {
    DateTimeStyle style = CurrentDateTimeStyle();
    // Uses the locale's short date pattern, while TimeToStr below uses its long time pattern.
    c.Return(TValue::String(FormatDateTimeText(style.shortDate, PartsOf(c, 0), style)));
}

void TimeToStr(Call& c) {
    DateTimeStyle style = CurrentDateTimeStyle();
    c.Return(TValue::String(FormatDateTimeText(style.longTime, PartsOf(c, 0), style)));
}

void StrToDate(Call& c) {
    std::string text = c.Text(0);
    // The current year is read here so that one- or two-digit years are placed within 50 years of
    // today.
    std::optional<double> d = ParseDate(text, CurrentDateTimeStyle(), CurrentYear());
    if (!d) FailWith("'" + text + "' is not a valid date");
    c.Return(TValue::Date(*d));
}

void StrToTime(Call& c) {
    std::string text = c.Text(0);
    std::optional<double> t = ParseTime(text, CurrentDateTimeStyle());
    if (!t) FailWith("'" + text + "' is not a valid time");
    c.Return(TValue::Date(*t));
}

void FormatDateTime(Call& c) {
    // The pattern is argument 0 and the value argument 1, the reverse of most functions here.
    std::string pattern = c.Text(0);
    c.Return(TValue::String(FormatDateTimeText(pattern, PartsOf(c, 1), CurrentDateTimeStyle())));
}

void DayOfWeek(Call& c) { c.Return(TValue::Word(static_cast<uint16_t>(PartsOf(c, 0).dayOfWeek))); }

// The same day (the last one of a shorter month) and time, months later.
void IncMonth(Call& c) {
    DateTimeParts t = PartsOf(c, 0);
    int64_t months = c.Truncated(1);
    // Plus or minus 120000 months is 10000 years, more than the whole 1 to 9999 range, so larger
    // counts can only fail and are refused before the index arithmetic.
    if (months < -120000 || months > 120000) Fail();
    // Months counted from January of year 0: January 2024 is 24288, and adding 13 gives 24301.
    int64_t index = t.year * 12LL + (t.month - 1) + months;
    // Floor division, also for negative indexes; 24301 gives year 2025 and month 24301 - 24300 + 1
    // = 2.
    int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
    int month = static_cast<int>(index - year * 12) + 1;
    if (year < 1 || year > 9999) Fail();
    // The day is clamped to the target month's length: 31 January 2024 plus one month gives 29
    // February 2024.
    int day = std::min(t.day, DaysInMonth(static_cast<int>(year), month));
    // The dereferences rely on the year, month and clamped day checked above and on the decoded
    // time parts.
    double date = *MakeDate(year, month, day);
    double time = *MakeTime(t.hour, t.minute, t.second, t.millisecond);
    // Because whole days count with floor, adding the time fraction keeps the date even before
    // 1899: -1 + 0.25 is -0.75, still 29 December.
    c.Return(TValue::Date(date + time));
}

void DecodeDate(Call& c) {
    // All three output arguments are checked before anything is decoded or set.
    for (size_t i = 1; i <= 3; ++i) c.RequireVar(i);
    DateTimeParts t = PartsOf(c, 0);
    c.Set(1, TValue::Word(static_cast<uint16_t>(t.year)));
    c.Set(2, TValue::Word(static_cast<uint16_t>(t.month)));
    c.Set(3, TValue::Word(static_cast<uint16_t>(t.day)));
    // The function's own result is the date argument, unchanged.
    c.Return(c.Value(0));
}

void DecodeTime(Call& c) {
    for (size_t i = 1; i <= 4; ++i) c.RequireVar(i);
    DateTimeParts t = PartsOf(c, 0);
    c.Set(1, TValue::Word(static_cast<uint16_t>(t.hour)));
    c.Set(2, TValue::Word(static_cast<uint16_t>(t.minute)));
    c.Set(3, TValue::Word(static_cast<uint16_t>(t.second)));
    c.Set(4, TValue::Word(static_cast<uint16_t>(t.millisecond)));
    c.Return(c.Value(0));
}

void EncodeDate(Call& c) {
    // MakeDate gives nothing for dates that do not exist, such as 29 February 2023, and the call
    // then fails with this message.
    std::optional<double> d = MakeDate(c.Truncated(0), c.Truncated(1), c.Truncated(2));
    if (!d) FailWith("Invalid argument to date encode");
    c.Return(TValue::Date(*d));
}

void EncodeTime(Call& c) {
    std::optional<double> t = MakeTime(c.Truncated(0), c.Truncated(1), c.Truncated(2), c.Truncated(3));
    if (!t) FailWith("Invalid argument to time encode");
    c.Return(TValue::Date(*t));
}

void YearDays(Call& c) { c.Return(TValue::Word(IsLeapYear(PartsOf(c, 0).year) ? 366 : 365)); }

// The span between two dates in years: each calendar year it touches adds
// its share divided by that year's length.
void YearFrac(Call& c) {
    // The reals are put in order, but the years are read from the unswapped arguments; min and max
    // below restore the matching order.
    double d1 = c.Real(0), d2 = c.Real(1);
    if (d1 > d2) std::swap(d1, d2);
    const int y1 = PartsOf(c, 0).year, y2 = PartsOf(c, 1).year;
    const int first = std::min(y1, y2), last = std::max(y1, y2);
    double sum = 0;
    // Example: 1 July 2023 to 1 July 2024 adds 184/365 for 2023 and 182/366 for 2024, about
    // 1.0014; within a single year it is simply the span divided by that year's length.
    for (int y = first; y <= last; ++y) {
        const double start = y == first ? d1 : *MakeDate(y, 1, 1);
        const double end = y == last ? d2 : *MakeDate(y + 1, 1, 1);
        sum += (end - start) / (IsLeapYear(y) ? 366.0 : 365.0);
    }
    c.Return(TValue::Real(sum));
}

// Maps script names to handlers; each number is the argument count the handler reads.
const FunctionEntry kDateFunctions[] = {
    {"Now", Checked<Now, 0>},
    {"Date", Checked<Date, 0>},
    {"Time", Checked<Time, 0>},
    {"DateToStr", Checked<DateToStr, 1>},
    {"TimeToStr", Checked<TimeToStr, 1>},
    {"StrToDate", Checked<StrToDate, 1>},
    {"StrToTime", Checked<StrToTime, 1>},
    {"FormatDateTime", Checked<FormatDateTime, 2>},
    {"DayOfWeek", Checked<DayOfWeek, 1>},
    {"IncMonth", Checked<IncMonth, 2>},
    {"DecodeDate", Checked<DecodeDate, 4>},
    {"DecodeTime", Checked<DecodeTime, 5>},
    {"EncodeDate", Checked<EncodeDate, 3>},
    {"EncodeTime", Checked<EncodeTime, 4>},
    {"YearDays", Checked<YearDays, 1>},
    {"YearFrac", Checked<YearFrac, 2>},
};

}  // namespace

void RegisterDateFunctions(TPasCalc& calc) { RegisterTable(calc, kDateFunctions); }

}  // namespace zorvik::scriptlib
