// Date-time values of the scripts: reals counting days from 30 December 1899
// at midnight, the fraction being the time of day. Whole days are counted
// with floor, so -0.75 is 29 December 1899 at 06:00 and adding a time to a
// date always moves forward. Values are read to the nearest millisecond;
// years run from 1 to 9999.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scriptlib/locale_style.h"

namespace zorvik::scriptlib {

struct DateTimeParts {
    int year = 0, month = 0, day = 0;  // month 1-12, day 1-31
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int dayOfWeek = 0;  // 1 Sunday ... 7 Saturday
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Nothing for a date or time that does not exist.
std::optional<double> MakeDate(int64_t year, int64_t month, int64_t day);
std::optional<double> MakeTime(int64_t hour, int64_t minute, int64_t second, int64_t millisecond);
// Nothing for NaN, infinities and values outside the years 1 to 9999.
std::optional<DateTimeParts> DecodeDateTime(double value);

// The local date and time now.
double NowValue();

// Text of a date-time by FormatDateTime pattern letters.
std::string FormatDateTimeText(std::string_view pattern, const DateTimeParts& t, const DateTimeStyle& style);

// Text in the short date format's field order and the date separator:
// two or three numbers; with two the year is the current one; a year of
// one or two digits lies within 50 years of the current year.
// `currentYear` is passed in so that the result does not hang on the clock.
std::optional<double> ParseDate(std::string_view text, const DateTimeStyle& style, int currentYear);
// Hours[:minutes[:seconds[.fraction]]] with the time separator, with an
// optional AM or PM marker (the locale's or the English one) before or after.
std::optional<double> ParseTime(std::string_view text, const DateTimeStyle& style);

}  // namespace zorvik::scriptlib
