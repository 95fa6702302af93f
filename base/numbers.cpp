/*
 * Parses integers and reals from text and formats reals by fixed rules that do not depend on the C
 * locale. ParseInt32 works digit by digit on a 64-bit accumulator. ParseReal and RealToText wrap
 * from_chars and to_chars and adjust the sign and exponent text around them. Rounding goes through
 * nearbyint.
 */
#include "base/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zorvik {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<int32_t> ParseInt32(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    // A lone "x" or "X" is a hex prefix like "$", so "xFF" and "-$FF" both read as hex.
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A sign or prefix with no digits after it, or empty text, gives nothing. Trailing blanks fail
    // as non-digits.
    if (i >= text.size()) return std::nullopt;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Checking after each digit keeps value at or below 0xFFFFFFFF before the next multiply,
        // so the 64-bit accumulator cannot overflow.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    if (hex) {
        uint32_t bits = static_cast<uint32_t>(value);
        // "-$FF" gives 0xFFFFFF01, which is -255; "$FFFFFFFF" gives -1.
        if (negative) bits = 0u - bits;
        return static_cast<int32_t>(bits);
    }
    if (negative) {
        // The negative limit is one larger: "-2147483648" is accepted, "2147483648" is not.
        if (value > 0x80000000ull) return std::nullopt;
        return static_cast<int32_t>(-static_cast<int64_t>(value));
    }
    if (value > 0x7FFFFFFFull) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<double> ParseReal(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    if (begin == end) return std::nullopt;
    std::string_view s = text.substr(begin, end - begin);
    // from_chars reads no sign "+" and knows no locale: "." is the decimal point whatever the locale says.
    if (s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    double v = 0;
    auto [stop, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || stop != s.data() + s.size()) return std::nullopt;
    return v;
}

// With the default to-nearest rounding mode, 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double v) { return std::nearbyint(v); }

int32_t RoundToInt32(double v) {
    if (std::isnan(v)) return 0;
    double r = std::nearbyint(v);
    // The range is tested before the cast, which is only defined for values that fit; 3e9 gives
    // 2147483647.
    if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

std::string RealToText(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[64];
    // The general format at precision 15 drops trailing zeros, so 0.1 gives "0.1" and 1e20 gives
    // "1e+20" before the exponent is rewritten.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    std::string s(buf, ec == std::errc() ? end : buf);
    for (char& c : s)
        if (c == 'e') c = 'E';
    size_t e = s.find('E');
    if (e == std::string::npos) return s;
    // "1.5E-07" -> "1.5E-7", "1E+20" -> "1E20".
    std::string mantissa = s.substr(0, e);
    char sign = s[e + 1];
    size_t digits = e + 2;
    while (digits + 1 < s.size() && s[digits] == '0') ++digits;
    return mantissa + "E" + (sign == '-' ? "-" : "") + s.substr(digits);
}

}  // namespace zorvik
