// The process locale as the script functions see it: the number and
// currency styles of `Format` and the date-time formats, names and
// separators of the date functions, every text in code page 1251.
//
// Everything is read from the global locale each time (nl_langinfo,
// localeconv), so whatever the program sets with setlocale applies at once.
// Each text is converted from the character set of the locale its own
// category names (LC_TIME, LC_NUMERIC, LC_MONETARY), not LC_CTYPE's; a text
// the code page cannot hold gives way to the C locale's.
// In the C locale the styles are:
//   numbers   decimal point ".", thousands separator "," in groups of three
//             (the C locale names no separator; a grouped style needs one)
//   currency  no symbol, 2 decimals, "-" before negative amounts
//   dates     short date "mm/dd/yy", long date "ddd mmm d yyyy", date
//             separator "/"; long time "hh:nn:ss", short time "hh:nn", time
//             separator ":"; English day and month names; "AM" and "PM"
#pragma once

#include <array>
#include <string>

namespace zorvik::scriptlib {

struct NumberStyle {
    std::string decimalPoint;
    std::string thousandsSeparator;
    // Group sizes from the right, as localeconv gives them: each byte one
    // group, the last repeated, CHAR_MAX ends the grouping.
    std::string grouping;
};

struct CurrencyStyle {
    NumberStyle number;
    std::string symbol;
    int digits = 2;
    // How one sign of amount is written (the POSIX monetary rules):
    // symbolFirst puts the symbol before the amount; space 1 separates symbol
    // and amount by a blank, 2 separates sign and symbol; position 0 puts the
    // amount and symbol in parentheses, 1 the sign before both, 2 after both,
    // 3 right before the symbol, 4 right after it.
    struct Side {
        std::string sign;
        bool symbolFirst = false;
        int space = 0;
        int position = 1;
    };
    Side positive, negative;
};

// Formats are in the pattern letters of FormatDateTime.
struct DateTimeStyle {
    std::string shortDate, longDate, shortTime, longTime;
    std::string dateSeparator, timeSeparator;
    std::array<std::string, 7> shortDayNames, longDayNames;  // Sunday first
    std::array<std::string, 12> shortMonthNames, longMonthNames;
    std::string am, pm;
};

NumberStyle CurrentNumberStyle();
CurrencyStyle CurrentCurrencyStyle();
DateTimeStyle CurrentDateTimeStyle();

// The strftime formats a locale gives for dates and times.
struct StrftimeFormats {
    std::string date;      // D_FMT
    std::string time;      // T_FMT
    std::string dateTime;  // D_T_FMT
    std::string time12;    // T_FMT_AMPM, what "%r" stands for
};

// Fills the four formats and the two separators of `style` from strftime
// formats: the long date is the date-time format without its time parts,
// the short time the time format without its seconds. The first literal
// character of the date (time) format is the date (time) separator.
void DeriveFormats(const StrftimeFormats& formats, DateTimeStyle& style);

}  // namespace zorvik::scriptlib
