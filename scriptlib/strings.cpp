// Text functions of the scripts. Texts are code page 1251 bytes; positions
// and lengths count bytes and are 1-based, as the scripts see them.
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/cp1251.h"
#include "base/numbers.h"
#include "scriptlib/args.h"
#include "scriptlib/format.h"
#include "scriptlib/general.h"

namespace zorvik::scriptlib {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }


// The number syntax of StrToFloat and Val: blanks, an optional sign,
// digits with an optional "." and digits (at least one digit in all), and an
// optional exponent "E" or "e", optional sign, digits. Gives where the
// number ends; `start` receives where it begins (after the blanks), and
// `complete` whether it has its digits. An "E" without exponent digits is
// not part of the number.
size_t ScanNumber(std::string_view s, size_t& start, bool& complete) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t digitsAt = i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    complete = digits > 0;
    if (!complete) return digitsAt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j])) ++j;
            i = j;
        }
    }
    return i;
}

// The value of text that ScanNumber accepted, read with "." as the decimal
// point whatever the process locale says. Nothing when it is out of range.
std::optional<double> NumberValue(std::string_view number) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    std::string s(number);
    char* end = nullptr;
    double v = strtod_l(s.c_str(), &end, cLocale);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string_view TrimView(std::string_view s, bool left, bool right) {
    while (left && !s.empty() && IsControlOrBlank(s.front())) s.remove_prefix(1);
    while (right && !s.empty() && IsControlOrBlank(s.back())) s.remove_suffix(1);
    return s;
}

// --- the functions --------------------------------------------------------------------

void Char(Call& c) { c.Return(TValue::String(std::string(1, static_cast<char>(c.Int(0) & 0xFF)))); }

void IntToStr(Call& c) { c.Return(TValue::String(std::to_string(c.Int(0)))); }

void StrToInt(Call& c) {
    std::string text = c.Text(0);
    std::optional<int32_t> v = StrToIntValue(text);
    if (!v) FailWith("'" + text + "' is not a valid integer value");
    c.Return(TValue::Integer(*v));
}

// Fixed-point with fifteen decimals, then the trailing zeros and a trailing
// point taken off: 2.5, 100, 0.333333333333333. The point is always ".".
void FloatToStr(Call& c) {
    const double x = c.Real(0);
    if (!std::isfinite(x)) {
        c.Return(TValue::String(std::isnan(x) ? "NAN" : x > 0 ? "INF" : "-INF"));
        return;
    }
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 15);
    if (ec != std::errc()) Fail();
    std::string text(buffer, end);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    // A negative value that shows as zero (-0, -1E-20) has no sign to show.
    if (text == "-0") text = "0";
    c.Return(TValue::String(std::move(text)));
}

void StrToFloat(Call& c) {
    std::string text = c.Text(0);
    std::string_view s = TrimView(text, true, true);
    size_t start = 0;
    bool complete = false;
    size_t end = ScanNumber(s, start, complete);
    if (!complete || end != s.size()) Fail();
    std::optional<double> v = NumberValue(s.substr(start, end - start));
    if (!v) Fail();
    c.Return(TValue::Real(*v));
}

// Val(text, number, position): number := the value, position := 0; or, when
// the text is no number, number := 0 and position := the 1-based position of
// the first character that does not fit (one past the end when the text
// ends too soon, so an empty text gives 1; a number out of range gives one
// past the end too).
void Val(Call& c) {
    c.RequireVar(1);
    c.RequireVar(2);
    std::string text = c.Text(0);
    size_t start = 0;
    bool complete = false;
    size_t end = ScanNumber(text, start, complete);
    std::optional<double> v;
    size_t errorAt = 0;
    if (!complete || end != text.size()) {
        errorAt = end + 1;
    } else if (!(v = NumberValue(std::string_view(text).substr(start, end - start)))) {
        errorAt = text.size() + 1;
    }
    c.Set(1, TValue::Real(v.value_or(0)));
    c.Set(2, TValue::Integer(static_cast<int32_t>(std::min<size_t>(errorAt, INT32_MAX))));
}

void Copy(Call& c) {
    const std::string text = c.Text(0);
    int64_t index = c.Truncated(1);
    const int64_t count = c.Truncated(2);
    const int64_t length = static_cast<int64_t>(text.size());
    if (index < 1) index = 1;
    if (count < 0 || index > length) {
        c.Return(TValue::String(""));
        return;
    }
    const int64_t taken = std::min(count, length - index + 1);
    c.Return(TValue::String(text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(taken))));
}

void Poss(Call& c) {
    const std::string part = c.Text(0);
    const std::string whole = c.Text(1);
    size_t at = part.empty() ? std::string::npos : whole.find(part);
    c.Return(TValue::Integer(at == std::string::npos ? 0 : static_cast<int32_t>(at + 1)));
}

void Length(Call& c) { c.Return(TValue::Integer(static_cast<int32_t>(std::min<size_t>(c.Text(0).size(), INT32_MAX)))); }

// Insert(part, variable, index): the part goes before the character at
// index; below 1 counts as 1, past the end appends.
void Insert(Call& c) {
    c.RequireVar(1);
    const std::string part = c.Text(0);
    std::string text = c.Text(1);
    const int64_t index = std::clamp<int64_t>(c.Truncated(2), 1, static_cast<int64_t>(text.size()) + 1);
    text.insert(static_cast<size_t>(index - 1), part);
    c.Set(1, TValue::String(text));
    c.Return(TValue::String(std::move(text)));
}

// Delete(variable, index, count): nothing goes when the index lies outside
// the text or the count is not positive; a count past the end cuts to the end.
void Delete(Call& c) {
    c.RequireVar(0);
    std::string text = c.Text(0);
    const int64_t index = c.Truncated(1);
    const int64_t count = c.Truncated(2);
    const int64_t length = static_cast<int64_t>(text.size());
    if (index >= 1 && index <= length && count > 0)
        text.erase(static_cast<size_t>(index - 1), static_cast<size_t>(std::min(count, length - index + 1)));
    c.Set(0, TValue::String(text));
    c.Return(TValue::String(std::move(text)));
}

void Trim(Call& c) { c.Return(TValue::String(std::string(TrimView(c.Text(0), true, true)))); }
void TrimLeft(Call& c) { c.Return(TValue::String(std::string(TrimView(c.Text(0), true, false)))); }
void TrimRight(Call& c) { c.Return(TValue::String(std::string(TrimView(c.Text(0), false, true)))); }

// Games keep code page 1251 text: Latin and Cyrillic letters change case.
void UpperCase(Call& c) { c.Return(TValue::String(UpperCp1251(c.Text(0)))); }
void LowerCase(Call& c) { c.Return(TValue::String(LowerCp1251(c.Text(0)))); }

void Format(Call& c) { c.Return(TValue::String(FormatValues(c.Text(0), c.args, 1))); }

const FunctionEntry kStringFunctions[] = {
    {"Char", Checked<Char, 1>},
    {"IntToStr", Checked<IntToStr, 1>},
    {"StrToInt", Checked<StrToInt, 1>},
    {"FloatToStr", Checked<FloatToStr, 1>},
    {"StrToFloat", Checked<StrToFloat, 1>},
    {"Val", Checked<Val, 3>},
    {"Copy", Checked<Copy, 3>},
    {"Poss", Checked<Poss, 2>},
    {"Length", Checked<Length, 1>},
    {"Insert", Checked<Insert, 3>},
    {"Delete", Checked<Delete, 3>},
    {"Trim", Checked<Trim, 1>},
    {"TrimLeft", Checked<TrimLeft, 1>},
    {"TrimRight", Checked<TrimRight, 1>},
    {"UpperCase", Checked<UpperCase, 1>},
    {"LowerCase", Checked<LowerCase, 1>},
    {"Format", Checked<Format, 2, kAnyCount>},
};

}  // namespace

std::optional<int32_t> StrToIntValue(std::string_view text) { return ParseInt32(text); }

void RegisterStringFunctions(TPasCalc& calc) { RegisterTable(calc, kStringFunctions); }

}  // namespace zorvik::scriptlib
