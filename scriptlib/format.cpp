/*
 * Renders a Format pattern with script values. FormatValues scans the pattern, collects each
 * directive up to its type letter, and passes it together with the next value to FormatDirective.
 * FormatDirective reads the flag, width and precision into DirectiveParts and asks Field for the
 * text, which it then pads. Field chooses integer, real or text output by the type letter, reading
 * the locale's number and currency styles on each use. A value a directive cannot take is
 * signalled by throwing DirectiveMismatch; FormatValues catches it, retries once with the value
 * cut to a 64-bit integer, and fails the call when that does not fit either.
 */
#include "scriptlib/format.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "scriptlib/args.h"
#include "scriptlib/locale_style.h"

namespace zorvik::scriptlib {

namespace {

// A directive that does not fit its value (or is no directive at all).
struct DirectiveMismatch {};

// Widths and precisions beyond this are refused rather than allocated.
constexpr int kMaxField = 1024;

// Width and precision stay at -1 when the directive gives none.
struct DirectiveParts {
    bool left = false;
    int width = -1;
    int precision = -1;
    char type = 0;  // lower case
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits at `i`; -1 when there are none.
int ReadCount(std::string_view d, size_t& i) {
    // Throws as soon as the running number passes kMaxField, so a long digit run can never
    // overflow the int.
    if (i >= d.size() || !IsDigit(d[i])) return -1;
    int n = 0;
    while (i < d.size() && IsDigit(d[i])) {
        n = n * 10 + (d[i++] - '0');
        if (n > kMaxField) throw DirectiveMismatch{};
    }
    return n;
}

// Non-finite values skip precision and locale, though the width still pads them.
std::string NonFinite(double v) { return std::isnan(v) ? "NAN" : v > 0 ? "INF" : "-INF"; }

// Only the first '.' is replaced, and the locale's point may be longer than one character.
std::string WithPoint(std::string s, const std::string& point) {
    size_t at = s.find('.');
    if (at != std::string::npos) s.replace(at, 1, point);
    return s;
}

std::string ToChars(double v, std::chars_format format, int precision) {
    // The fixed form of the largest double has 309 integer digits, plus the sign, the point and
    // `precision` decimals, so 400 extra characters always fit.
    std::vector<char> buffer(static_cast<size_t>(precision) + 400);
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, format, precision);
    if (ec != std::errc()) throw DirectiveMismatch{};
    return std::string(buffer.data(), end);
}

// Splits "1.5e+07" into mantissa and exponent.
void SplitExponent(const std::string& s, std::string& mantissa, int& exponent) {
    size_t e = s.find('e');
    mantissa = s.substr(0, e);
    // atoi reads the signed exponent, so "+07" gives 7; text with no 'e' gives 0.
    exponent = e == std::string::npos ? 0 : std::atoi(s.c_str() + e + 1);
}

// d.dddE+ddd: the exponent always signed, at least three digits.
std::string ExponentForm(double v, int digits, const NumberStyle& style) {
    std::string mantissa;
    int exponent = 0;
    // Scientific precision counts the digits after the point, hence `digits - 1`: 15000000 with 15
    // digits gives "1.50000000000000e+07", and then "1.50000000000000E+007".
    SplitExponent(ToChars(v, std::chars_format::scientific, digits - 1), mantissa, exponent);
    std::string e = std::to_string(std::abs(exponent));
    // The exponent is padded to three digits: 7 becomes "007".
    if (e.size() < 3) e.insert(0, 3 - e.size(), '0');
    return WithPoint(mantissa, style.decimalPoint) + "E" + (exponent < 0 ? "-" : "+") + e;
}

// Fixed form for the usual magnitudes, else exponent form as "1.5E-7" and "1E20".
std::string GeneralForm(double v, int digits, const NumberStyle& style) {
    // General form trims trailing zeros, so 1234.5 with 15 digits stays "1234.5".
    std::string s = ToChars(v, std::chars_format::general, digits);
    if (s.find('e') == std::string::npos) return WithPoint(s, style.decimalPoint);
    std::string mantissa;
    int exponent = 0;
    SplitExponent(s, mantissa, exponent);
    return WithPoint(mantissa, style.decimalPoint) + "E" + std::to_string(exponent);
}

// Inserts the thousands separator into a run of integer digits.
std::string Grouped(std::string_view digits, const NumberStyle& style) {
    std::vector<std::string_view> groups;  // from the right
    size_t remaining = digits.size();
    size_t g = 0;
    while (remaining > 0) {
        // Each byte of `grouping` is a group size counted from the right, and an empty grouping
        // means 3; a 0 or CHAR_MAX size puts all remaining digits in one group.
        int size = g < style.grouping.size() ? static_cast<unsigned char>(style.grouping[g]) : 3;
        if (size <= 0 || size == CHAR_MAX || remaining <= static_cast<size_t>(size)) {
            groups.push_back(digits.substr(0, remaining));
            break;
        }
        groups.push_back(digits.substr(remaining - static_cast<size_t>(size), static_cast<size_t>(size)));
        remaining -= static_cast<size_t>(size);
        // Example: "1234567" with sizes 3 then 2 becomes the groups 567, 45, 12, giving
        // "12,34,567" with a comma separator.
        if (g + 1 < style.grouping.size()) ++g;  // the last size repeats
    }
    std::string out;
    // The groups were gathered right to left, so they are joined in reverse.
    for (size_t k = groups.size(); k-- > 0;) {
        out += groups[k];
        if (k > 0) out += style.thousandsSeparator;
    }
    return out;
}

// Fixed form of |v| with thousands separators.
std::string GroupedFixed(double v, int decimals, const NumberStyle& style) {
    // The sign is dropped here; callers add it in their own way.
    std::string s = ToChars(std::fabs(v), std::chars_format::fixed, decimals);
    size_t point = s.find('.');
    std::string whole = s.substr(0, point);
    std::string out = Grouped(whole, style);
    if (point != std::string::npos) out += style.decimalPoint + s.substr(point + 1);
    return out;
}

std::string CurrencyForm(double v, int decimals, const CurrencyStyle& style) {
    // Negative zero and zero are treated as positive, so -0.0 gets no minus sign.
    const bool negative = std::signbit(v) && v != 0;
    const CurrencyStyle::Side& side = negative ? style.negative : style.positive;
    const std::string amount = GroupedFixed(v, decimals, style.number);
    const std::string& symbol = style.symbol;
    const std::string& sign = side.sign;
    // Space code 1 puts a blank between the symbol and the amount; code 2 puts one between the
    // sign and its neighbour.
    const std::string space = side.space == 1 && !symbol.empty() ? " " : "";
    const std::string signSpace = side.space == 2 && !sign.empty() ? " " : "";
    int position = side.position;
    // Position 0 uses parentheses, 1 puts the sign before everything, 2 after everything, 3 before
    // the symbol and 4 after it.
    if (symbol.empty() && position >= 3) position -= 2;  // no symbol to stand by: before or after the amount
    std::string marked = symbol;
    if (position == 3) marked = sign + signSpace + symbol;
    if (position == 4) marked = symbol + signSpace + sign;
    std::string both = symbol.empty()    ? amount
                       : side.symbolFirst ? marked + space + amount
                                          : amount + space + marked;
    // Example: symbol "$" first, position 1, sign "-", no spaces: -1234.5 with 2 decimals gives
    // "-$1,234.50".
    switch (position) {
        case 0: return "(" + both + ")";
        case 1: return sign + signSpace + both;
        case 2: return both + signSpace + sign;
        default: return both;
    }
}

// An integer of a value that is one: the integer kinds and element references.
bool IntegerOf(const TValue& v, int64_t& out, bool& wide) {
    // Element references count as integers by their id; `wide` is set only for Int64 values.
    wide = v.Kind() == ValueKind::Int64;
    if (v.IsOrdinal()) {
        out = v.IntBits();
        return true;
    }
    if (v.IsElement()) {
        out = v.ElementId();
        return true;
    }
    return false;
}

// The bits of an integer as unsigned: 32 of them unless the value is 64-bit.
uint64_t Unsigned(int64_t v, bool wide) {
    // Narrow values are read as their low 32 bits: -1 gives 4294967295 for 'u' and FFFFFFFF for
    // 'x'.
    return wide ? static_cast<uint64_t>(v) : static_cast<uint64_t>(static_cast<uint32_t>(v));
}

std::string Digits(uint64_t v, int base) {
    char buffer[32];
    // 32 characters hold any 64-bit value in base 10 (20 digits) or 16; the letters are then made
    // upper case.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, base);
    std::string s(buffer, end);
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 32);
    return s;
}

// Left zero padding up to `precision`; -1 or a shorter precision leaves the digits as they are.
std::string MinDigits(std::string digits, int precision) {
    if (precision > static_cast<int>(digits.size()))
        digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
    return digits;
}

std::string Field(const DirectiveParts& parts, const TValue& value) {
    switch (parts.type) {
        case 's': {
            std::optional<std::string> text = value.ToText();
            if (!text) throw DirectiveMismatch{};
            // Precision cuts the text to that many bytes.
            if (parts.precision >= 0 && text->size() > static_cast<size_t>(parts.precision))
                text->resize(static_cast<size_t>(parts.precision));
            return *text;
        }
        case 'd':
        case 'u':
        case 'x':
        case 'p': {
            int64_t n = 0;
            bool wide = false;
            if (!IntegerOf(value, n, wide)) throw DirectiveMismatch{};
            if (parts.type == 'd') {
                // Negating in unsigned arithmetic keeps the most negative Int64 correct: its
                // magnitude 9223372036854775808 has no signed counterpart.
                const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
                std::string digits = MinDigits(Digits(magnitude, 10), parts.precision);
                return n < 0 ? "-" + digits : digits;
            }
            if (parts.type == 'u') return MinDigits(Digits(Unsigned(n, wide), 10), parts.precision);
            if (parts.type == 'x') return MinDigits(Digits(Unsigned(n, wide), 16), parts.precision);
            // 'p' ignores precision: eight digits unless a 64-bit value lies outside both the
            // signed and unsigned 32-bit ranges, as 0x100000000 does, which prints all sixteen.
            const bool beyond32 = wide && (n < INT32_MIN || n > static_cast<int64_t>(UINT32_MAX));
            return MinDigits(Digits(Unsigned(n, beyond32), 16), beyond32 ? 16 : 8);
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            double v = 0;
            // Integers are widened to double; other kinds do not fit these types and go to the
            // integer retry.
            if (value.IsOrdinal()) v = static_cast<double>(value.IntBits());
            else if (value.IsFloat()) v = value.RealBits();
            else throw DirectiveMismatch{};
            if (!std::isfinite(v)) return NonFinite(v);
            const NumberStyle style = CurrentNumberStyle();
            // For 'e' and 'g' a precision of 0 still means one digit: "%.0e" of 1234 gives
            // "1E+003"; decimals default to 2.
            const int digits = parts.precision < 0 ? 15 : std::max(parts.precision, 1);
            const int decimals = parts.precision < 0 ? 2 : parts.precision;
            switch (parts.type) {
                case 'e': return ExponentForm(v, digits, style);
                case 'f': return WithPoint(ToChars(v, std::chars_format::fixed, decimals), style.decimalPoint);
                case 'g': return GeneralForm(v, digits, style);
                case 'n': {
                    std::string s = GroupedFixed(v, decimals, style);
                    // The sign is added back for 'n', except for zero and negative zero.
                    return std::signbit(v) && v != 0 ? "-" + s : s;
                }
                default: {
                    const CurrencyStyle currency = CurrentCurrencyStyle();
                    // Without a precision, 'm' takes the locale's number of currency decimals.
                    return CurrencyForm(v, parts.precision < 0 ? currency.digits : parts.precision, currency);
                }
            }
        }
        default:
            // An unknown letter mismatches here, and its integer retry mismatches too, so the call
            // fails.
            throw DirectiveMismatch{};
    }
}

// One collected directive with its value; throws DirectiveMismatch.
std::string FormatDirective(std::string_view d, const TValue& value) {
    // A collected piece can also hold "%%" pairs and plain characters before its directive, so the
    // whole piece is walked.
    std::string out;
    size_t i = 0;
    while (i < d.size()) {
        if (d[i] != '%') {
            out += d[i++];
            continue;
        }
        // "%%" becomes one '%' and is not a directive of its own.
        if (i + 1 < d.size() && d[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        ++i;
        DirectiveParts parts;
        if (i < d.size() && d[i] == '-') {
            parts.left = true;
            ++i;
        }
        parts.width = ReadCount(d, i);
        if (i < d.size() && d[i] == '.') {
            ++i;
            // A point with no digits means precision 0, so "%.f" prints no decimals.
            parts.precision = std::max(ReadCount(d, i), 0);
        }
        if (i >= d.size() || !IsLetter(d[i])) throw DirectiveMismatch{};
        // Setting bit 0x20 lowers ASCII letters: 'D' becomes 'd', which is how type letters work
        // in either case.
        parts.type = static_cast<char>(d[i] | 0x20);
        ++i;
        std::string field = Field(parts, value);
        // Width only pads with blanks; a field wider than it is never cut.
        if (parts.width > static_cast<int>(field.size())) {
            const std::string pad(static_cast<size_t>(parts.width) - field.size(), ' ');
            field = parts.left ? field + pad : pad + field;
        }
        out += field;
    }
    return out;
}

}  // namespace

std::string FormatValues(std::string_view pattern, const TVarList& values, size_t first) {
    std::string out;
    std::string pending;
    size_t next = first;
    // `pending` holds the directive being collected; it is non-empty only between a '%' and the
    // letter that ends it.
    for (char c : pattern) {
        if (pending.empty() && c != '%') {
            out += c;
            continue;
        }
        pending += c;
        // Characters that are not letters, digits and flags included, keep the directive open.
        if (!IsLetter(c)) continue;
        if (next < values.Count()) {
            const TValue& value = values[next++].Value;
            try {
                out += FormatDirective(pending, value);
            } catch (const DirectiveMismatch&) {
                // Texts get no second try; other values are cut to an integer.
                if (value.IsString()) Fail();
                // A real such as 3.7 under "%d" fails in Field and is tried once more as the Int64
                // that Call::TruncateTo64 gives.
                try {
                    out += FormatDirective(pending, TValue::Int64(Call::TruncateTo64(value)));
                } catch (const DirectiveMismatch&) {
                    Fail();
                }
            }
        }
        // The directive is dropped after its letter whether or not a value was used.
        pending.clear();
    }
    // An unfinished directive at the end of the pattern is copied out as it stands.
    return out + pending;
}

}  // namespace zorvik::scriptlib
