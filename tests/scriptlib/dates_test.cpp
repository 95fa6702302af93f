// Date and time functions, run through the interpreter in the C locale
// (the test program never calls setlocale), plus the translation of locale
// formats into pattern letters.
#include <clocale>

#include "library_harness.h"
#include "scriptlib/locale_style.h"

namespace zorvik {
namespace {

using test::Case;
using test::ExpectCases;
using test::Failure;
using test::Library;

// Tuesday 5 March 2024, 14:07:09.045.
const std::string kMoment = "T := EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45); ";

TEST(DateFunctions, EncodeAndDecode) {
    ExpectCases({
        {"X := EncodeDate(1899, 12, 30)", "date:0"},
        {"X := EncodeDate(2000, 1, 1)", "date:36526"},
        {"X := EncodeDate(2000, 2, 29)", "date:36585"},
        {"X := EncodeDate(2000.9, 1.9, 1.9)", "date:36526"},
        {"X := EncodeDate(1900, 2, 29)", Failure("ENCODEDATE") + " : Invalid argument to date encode"},
        {"X := EncodeDate(2000, 13, 1)", Failure("ENCODEDATE") + " : Invalid argument to date encode"},
        {"X := EncodeDate(0, 1, 1)", Failure("ENCODEDATE") + " : Invalid argument to date encode"},
        {"X := EncodeDate(10000, 1, 1)", Failure("ENCODEDATE") + " : Invalid argument to date encode"},
        {"X := EncodeTime(12, 0, 0, 0)", "date:0.5"},
        {"X := EncodeTime(23, 59, 59, 999) < 1", "TRUE"},
        {"X := EncodeTime(24, 0, 0, 0)", Failure("ENCODETIME") + " : Invalid argument to time encode"},
        {"X := EncodeTime(0, 60, 0, 0)", Failure("ENCODETIME") + " : Invalid argument to time encode"},
        {"X := EncodeTime(0, 0, 0, 1000)", Failure("ENCODETIME") + " : Invalid argument to time encode"},
        {"X := EncodeTime(0 - 1, 0, 0, 0)", Failure("ENCODETIME") + " : Invalid argument to time encode"},
        {"X := DayOfWeek(0)", "word:7"},  // 30 December 1899 was a Saturday
        {"X := DayOfWeek(1)", "word:1"},
        {"X := DayOfWeek(0 - 1)", "word:6"},
        {"X := DayOfWeek(EncodeDate(2024, 1, 1) + 0.99)", "word:2"},
        {"X := YearDays(EncodeDate(2000, 6, 1))", "word:366"},
        {"X := YearDays(EncodeDate(1900, 6, 1))", "word:365"},
        {"X := YearDays(EncodeDate(2024, 12, 31))", "word:366"},
        {"X := DayOfWeek(100000000)", Failure("DAYOFWEEK")},  // beyond the year 9999
    });
    // The expected strings here list every variable the script left, not only X; kMoment's T is
    // 45356 days plus 50829.045 of 86400 seconds, which is 45356.5882991319.
    ExpectCases(
        {
            {kMoment + "Y := 0; M := 0; D := 0; X := DecodeDate(T, Y, M, D)",
             "T=real:45356.5882991319 Y=word:2024 M=word:3 D=word:5 X=real:45356.5882991319"},
            {kMoment + "H := 0; N := 0; S := 0; MS := 0; DecodeTime(T, H, N, S, MS)",
             "T=real:45356.5882991319 H=word:14 N=word:7 S=word:9 MS=word:45"},
            // Whole days are counted down: -0.75 is 29 December 1899, 06:00.
            {"Y := 0; M := 0; D := 0; H := 0; N := 0; S := 0; MS := 0; "
             "DecodeDate(0 - 0.75, Y, M, D); DecodeTime(0 - 0.75, H, N, S, MS)",
             "Y=word:1899 M=word:12 D=word:29 H=word:6 N=word:0 S=word:0 MS=word:0"},
            // A time that rounds to the next millisecond day is that day's midnight.
            {"Y := 0; M := 0; D := 0; H := 0; N := 0; S := 0; MS := 0; "
             "DecodeDate(0.9999999999, Y, M, D); DecodeTime(0.9999999999, H, N, S, MS)",
             "Y=word:1899 M=word:12 D=word:31 H=word:0 N=word:0 S=word:0 MS=word:0"},
            {"M := 0; D := 0; DecodeDate(0, 1, M, D)", Failure("DECODEDATE")},
            {"H := 0; N := 0; S := 0; DecodeTime(0, H, N, S, 0)", Failure("DECODETIME")},
        },
        false);
}

// Shows how IncMonth clamps the day to the target month's length and how YearFrac measures a span
// of days.
TEST(DateFunctions, IncMonthAndYearFrac) {
    // Jan 31 plus one month clamps to Feb 29 in leap 2024, a count of 1.9 is cut to 1, and the
    // 12:00 time of day survives the shift. YearFrac ignores argument order and divides the days
    // by the earlier date's year length: 2023-07-02 to 2024-07-02 is 366 days over 365, and half a
    // day in 2024 is 0.5 over 366.
    ExpectCases({
        {"X := FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 1, 31), 1))", "'2024-02-29'"},
        {"X := FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 1, 31), 0 - 2))", "'2023-11-30'"},
        {"X := FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 1, 15), 1.9))", "'2024-02-15'"},
        {"X := FormatDateTime('yyyy-mm-dd hh:nn', IncMonth(EncodeDate(2024, 3, 31) + 0.5, 11))", "'2025-02-28 12:00'"},
        {"X := FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 5, 10), 0 - 17))", "'2022-12-10'"},
        {"X := IncMonth(EncodeDate(2024, 1, 1), 1)", "date:45323"},
        {"X := IncMonth(EncodeDate(9999, 12, 1), 1)", Failure("INCMONTH")},
        {"X := YearFrac(EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 5))", "real:0"},
        {"X := YearFrac(EncodeDate(2023, 1, 1), EncodeDate(2024, 1, 1))", "real:1"},
        {"X := YearFrac(EncodeDate(2024, 1, 1), EncodeDate(2023, 1, 1))", "real:1"},
        {"X := YearFrac(EncodeDate(2023, 7, 2), EncodeDate(2024, 7, 2))", "real:1.0013698630137"},
        {"X := YearFrac(EncodeDate(2024, 7, 2), EncodeDate(2023, 7, 2))", "real:1.0013698630137"},
        {"X := YearFrac(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 1) + 0.5)", "real:0.00136612021857923"},
    });
}

// Runs in the C locale, so 'c', 'ddddd', 'dddddd', 't' and 'tt' expand to the styles that the
// first StrftimeFormats row below derives.
TEST(DateFunctions, FormatDateTimePatterns) {
    // 'mm' right after an hour is read as minutes, text between double or single quotes is copied
    // as is, an unclosed quote runs to the end, and 'yyyy' pads year 33 to four digits.
    ExpectCases({
        {kMoment + "X := FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', T)", "'2024-03-05 14:07:09.045'"},
        {kMoment + "X := FormatDateTime('d/m/yy h:n:s z', T)", "'5/3/24 14:7:9 45'"},
        {kMoment + "X := FormatDateTime('ddd dddd mmm mmmm', T)", "'Tue Tuesday Mar March'"},
        {kMoment + "X := FormatDateTime('hh:mm mm', T)", "'14:07 03'"},  // minutes right after an hour
        {kMoment + "X := FormatDateTime('h am/pm|h AM/PM|h a/p|h ampm', T)", "'2 pm|2 PM|2 p|2 PM'"},
        {"X := FormatDateTime('hh:nn AMPM', EncodeTime(0, 30, 0, 0))", "'12:30 AM'"},
        // Scripts cannot write quotes inside a literal; Char(34) and Char(39) make them.
        {kMoment + "X := FormatDateTime('yyyy ' + Char(34) + 'year' + Char(34) + ' d', T)", "'2024 year 5'"},
        {kMoment + "X := FormatDateTime('hh ' + Char(39) + 'am/pm d' + Char(39) + ' q', T)", "'14 am/pm d q'"},
        {kMoment + "X := FormatDateTime('d ' + Char(39) + 'unclosed', T)", "'5 unclosed'"},
        {kMoment + "X := FormatDateTime('c', T)", "'03/05/24 14:07:09'"},
        {kMoment + "X := FormatDateTime('ddddd|dddddd', T)", "'03/05/24|Tue Mar 5 2024'"},
        {kMoment + "X := FormatDateTime('t|tt', T)", "'14:07|14:07:09'"},
        {"X := FormatDateTime('yy', EncodeDate(2005, 1, 1))", "'05'"},
        {"X := FormatDateTime('yyyy', EncodeDate(33, 1, 1))", "'0033'"},
        {"X := FormatDateTime('x', 1000000000)", Failure("FORMATDATETIME")},
        {kMoment + "X := DateToStr(T)", "'03/05/24'"},
        {kMoment + "X := TimeToStr(T)", "'14:07:09'"},
    });
}

// Shows StrToDate and StrToTime reading text in the C locale's month/day/year order.
TEST(DateFunctions, ReadDatesAndTimes) {
    // '03/05/24' reads as 5 March 2024, which is day 45356; a two-digit 30 becomes 2030, and
    // spaces around the parts are allowed. A point separator, a day past the month's end, or
    // trailing text is rejected. With no year, the current year is used, so that case compares
    // against today's year from DecodeDate(Date). An am/pm marker may come first, 12 am is hour 0,
    // '.5' seconds is 500 ms, and 13 with PM is refused.
    ExpectCases({
        {"X := StrToDate('03/05/24')", "date:45356"},
        {"X := StrToDate(' 3 / 5 / 2024 ')", "date:45356"},
        {"X := StrToDate('1/1/30') = EncodeDate(2030, 1, 1)", "TRUE"},
        {"X := StrToDate('2/30/2024')", Failure("STRTODATE") + " : '2/30/2024' is not a valid date"},
        {"X := StrToDate('3.5.2024')", Failure("STRTODATE") + " : '3.5.2024' is not a valid date"},
        {"X := StrToDate('3/5/2024 x')", Failure("STRTODATE") + " : '3/5/2024 x' is not a valid date"},
        {"Y := 0; M := 0; D := 0; DecodeDate(Date, Y, M, D); X := StrToDate('3/5') = EncodeDate(Y, 3, 5)", "TRUE"},
        {"X := StrToTime('14:07:09') = EncodeTime(14, 7, 9, 0)", "TRUE"},
        {"X := StrToTime('2:30 PM') = EncodeTime(14, 30, 0, 0)", "TRUE"},
        {"X := StrToTime('am 12:15') = EncodeTime(0, 15, 0, 0)", "TRUE"},
        {"X := StrToTime('14') = EncodeTime(14, 0, 0, 0)", "TRUE"},
        {"X := StrToTime('1:02:03.5') = EncodeTime(1, 2, 3, 500)", "TRUE"},
        {"X := StrToTime('13:00 PM')", Failure("STRTOTIME") + " : '13:00 PM' is not a valid time"},
        {"X := StrToTime('25:00')", Failure("STRTOTIME") + " : '25:00' is not a valid time"},
        {"X := StrToTime('12:')", Failure("STRTOTIME") + " : '12:' is not a valid time"},
    });
}

// The clock values change between runs, so only their kinds and ranges are checked, by substring
// search in the outcome.
TEST(DateFunctions, ClockReadings) {
    Library lib;
    // W checks that Date has no fraction, that Now lies in Date's day, and that Time is a fraction
    // of one day.
    std::string out = lib.Outcome("N := Now; D := Date; T := Time; W := (D = Int(D)) AND (N >= D) AND (N - D < 1) "
                                  "AND (T >= 0) AND (T < 1)");
    EXPECT_NE(out.find("N=date:"), std::string::npos) << out;
    EXPECT_NE(out.find("D=date:"), std::string::npos) << out;
    EXPECT_NE(out.find("T=date:"), std::string::npos) << out;
    EXPECT_NE(out.find("W=TRUE"), std::string::npos) << out;
}

// One strftime format set and the six pattern strings DeriveFormats should make from it.
struct FormatsCase {
    scriptlib::StrftimeFormats formats;
    const char* shortDate;
    const char* longDate;
    const char* shortTime;
    const char* longTime;
    const char* dateSeparator;
    const char* timeSeparator;
};

// Shows the short date coming from the date format and the long date from the date-and-time format
// with its time fields left out.
TEST(LocaleFormats, StrftimeFormatsBecomePatterns) {
    // Row one holds the C locale's formats. In the other rows, separators such as '.' and '-'
    // become '/' in the pattern and are reported on their own, spaces after them are kept, %e and
    // %-d give 'd', %k gives 'h', %r gives 'hh:nn:ss ampm', and text such as %Z or 'kl' with the
    // trailing time is dropped from the long date.
    const FormatsCase cases[] = {
        {{"%m/%d/%y", "%H:%M:%S", "%a %b %e %H:%M:%S %Y", "%I:%M:%S %p"},
         "mm/dd/yy", "ddd mmm d yyyy", "hh:nn", "hh:nn:ss", "/", ":"},
        {{"%m/%d/%Y", "%r", "%a %d %b %Y %r %Z", "%I:%M:%S %p"},
         "mm/dd/yyyy", "ddd dd mmm yyyy", "hh:nn ampm", "hh:nn:ss ampm", "/", ":"},
        {{"%d.%m.%Y", "%T", "%a %d %b %Y %T", ""}, "dd/mm/yyyy", "ddd dd mmm yyyy", "hh:nn", "hh:nn:ss", ".", ":"},
        {{"%Y. %m. %d.", "%H.%M.%S", "%Y. %b %d., %A, %H:%M:%S", ""},
         "yyyy/ mm/ dd/", "yyyy/ mmm dd/, dddd", "hh:nn", "hh:nn:ss", ".", "."},
        {{"%Y-%m-%d", "%k:%M", "%-d %B %Y kl %H:%M", ""}, "yyyy/mm/dd", "d mmmm yyyy", "h:nn", "h:nn", "-", ":"},
    };
    // Each mismatch prints the source format, so a failing row is easy to find.
    for (const FormatsCase& c : cases) {
        // A fresh style for each row, so no value is left over from the row before.
        scriptlib::DateTimeStyle style;
        scriptlib::DeriveFormats(c.formats, style);
        EXPECT_EQ(style.shortDate, c.shortDate) << c.formats.date;
        EXPECT_EQ(style.longDate, c.longDate) << c.formats.dateTime;
        EXPECT_EQ(style.shortTime, c.shortTime) << c.formats.time;
        EXPECT_EQ(style.longTime, c.longTime) << c.formats.time;
        EXPECT_EQ(style.dateSeparator, c.dateSeparator) << c.formats.date;
        EXPECT_EQ(style.timeSeparator, c.timeSeparator) << c.formats.time;
    }
}

// The styles of a real locale, when the machine has it. Script number
// literals with a point are avoided: the interpreter reads them with the C
// library, which follows LC_NUMERIC.
class GermanLocale {
public:
    // Sets every category to the German locale; ok_ records whether setlocale accepted the name.
    GermanLocale() : ok_(std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {}
    // Returns every category to "C" even when the test skipped, so later tests keep the C formats
    // they expect.
    ~GermanLocale() { std::setlocale(LC_ALL, "C"); }
    bool Ok() const { return ok_; }

private:
    bool ok_;
};

// Checks that the date, time and number styles follow the process locale when the machine has the
// German locale.
TEST(LocaleFormats, GermanLocale) {
    GermanLocale german;
    // Skipping leaves the locale already reset by german's destructor at scope exit.
    if (!german.Ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // Dates now use day.month.year with '.', so '5/3/2024' is rejected, while FloatToStr and
    // StrToFloat still use a point. 12345675 / 10 is 1234567.5, grouped with points and shown with
    // a decimal comma; 9 / 4 is 2.25, shown as '2,2' with one decimal.
    ExpectCases({
        {kMoment + "X := DateToStr(T)", "'05.03.2024'"},
        {kMoment + "X := TimeToStr(T)", "'14:07:09'"},
        {kMoment + "X := FormatDateTime('dddd, d. mmmm yyyy', T)", "'Dienstag, 5. Maerz 2024'"},
        {"X := StrToDate('5.3.2024')", "date:45356"},
        {"X := StrToDate('5/3/2024')", Failure("STRTODATE") + " : '5/3/2024' is not a valid date"},
        {"X := Format('%.2n|%.1f|%m|%e', 12345675 / 10, 9 / 4, 0 - 3, 1)",
         "'1.234.567,50|2,2|-3,00 \x88|1,00000000000000E+000'"},
        {"X := FloatToStr(5 / 2)", "'2.5'"},  // always a point
        {"X := StrToFloat('2.5')", "real:2.5"},
    });
    // Texts are read in the character set of their own category's locale.
    std::setlocale(LC_CTYPE, "C");
    // The currency text stays the same bytes after LC_CTYPE returns to C.
    ExpectCases({{"X := Format('%m', 0 - 3)", "'-3,00 \x88'"}});
}

}  // namespace
}  // namespace zorvik
