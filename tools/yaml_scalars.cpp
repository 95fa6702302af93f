/*
 * Converts texts and doubles to YAML scalar text and reads reals and integers back. DecodeAt
 * checks one UTF-8 character at a time; DoubleQuoted and FitsBlockLiteral use it with NeedsEscape
 * to decide which characters may appear as they are. BlockLiteral expects text that
 * FitsBlockLiteral accepts, which holds at least one character other than a line feed. RealScalar
 * and ReadRealScalar form a pair that keeps every double, NaN payloads included, and
 * ReadIntegerScalar reads decimal or 0x-prefixed integers within int64.
 */
#include "tools/yaml_scalars.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace zorvik {

namespace {

// Decodes the UTF-8 character at `pos`; its length, or 0 when the bytes are
// not a well-formed character (the caller then treats the byte on its own).
size_t DecodeAt(std::string_view text, size_t pos, char32_t& cp) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    // Lead bytes 0x80 to 0xC1 (continuations and overlong two-byte starts) and those above 0xF4
    // get no length and are rejected.
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || pos + length > text.size()) return 0;
    // Keeps the lead's payload bits: for length 2 the mask 0x7F >> 2 = 0x1F keeps five, for length
    // 4 it is 0x07.
    cp = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, e.g. E0 80 80 decodes to 0, below the 0x800 a three-byte form must
    // reach, as well as surrogates and values past 0x10FFFF.
    if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// Characters that YAML does not allow as they are (C0 and C1 controls, DEL,
// the byte-order mark) or that some readers take for line ends.
bool NeedsEscape(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xFEFF || cp == 0x2028 || cp == 0x2029;
}

std::string Hex(uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Fixed width and uppercase, with higher digits dropped: Hex(0x1F, 4) is "001F".
    std::string out(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = kDigits[value & 0xF];
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only this NaN pattern is written as .nan; any other sign or payload keeps its bits under !f64.
constexpr uint64_t kDefaultNaNBits = 0x7FF8000000000000ull;

uint64_t BitsOf(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

}  // namespace

std::string DoubleQuoted(std::string_view utf8) {
    std::string out = "\"";
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t cp = 0;
        size_t length = DecodeAt(utf8, pos, cp);
        if (length == 0) {  // not UTF-8: nothing better than passing the byte on
            out += utf8[pos++];
            continue;
        }
        switch (cp) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case 0x00: out += "\\0"; break;
            case 0x07: out += "\\a"; break;
            case 0x08: out += "\\b"; break;
            case 0x09: out += "\\t"; break;
            case 0x0A: out += "\\n"; break;
            case 0x0B: out += "\\v"; break;
            case 0x0C: out += "\\f"; break;
            case 0x0D: out += "\\r"; break;
            case 0x1B: out += "\\e"; break;
            default:
                if (!NeedsEscape(cp)) out.append(utf8.substr(pos, length));
                else if (cp <= 0xFF) out += "\\x" + Hex(cp, 2);
                else out += "\\u" + Hex(cp, 4);
        }
        pos += length;
    }
    out += '"';
    return out;
}

bool FitsBlockLiteral(std::string_view utf8) {
    // Empty text and text of line feeds only are refused, which also guarantees BlockLiteral a
    // character to find.
    if (utf8.find_first_not_of('\n') == std::string_view::npos) return false;
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t cp = 0;
        size_t length = DecodeAt(utf8, pos, cp);
        // Tab and line feed are the only controls accepted; a carriage return, another control or
        // a malformed byte makes the text unfit.
        if (length == 0 || (NeedsEscape(cp) && cp != '\t' && cp != '\n')) return false;
        pos += length;
    }
    return true;
}

std::string BlockLiteral(std::string_view utf8, int indent) {
    size_t lastText = utf8.find_last_not_of('\n');
    size_t trailing = utf8.size() - 1 - lastText;
    // Without an indicator the first line with text sets the indentation, so
    // a leading blank there would be taken for indentation.
    size_t firstText = utf8.find_first_not_of('\n');
    bool indicator = utf8[firstText] == ' ';

    std::string out = "|";
    if (indicator) out += '2';
    // Chomping follows the trailing line feeds: none gives |-, one gives |, more give |+; with
    // indent 2, "a\n\n" becomes |+, then "  a", then an empty line.
    out += trailing == 0 ? "-" : trailing == 1 ? "" : "+";
    out += '\n';
    const std::string pad(static_cast<size_t>(indent), ' ');
    for (std::string_view rest = utf8; !rest.empty();) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // Empty lines get no padding, so no line ends in spaces.
        if (!line.empty()) out.append(pad).append(line);
        out += '\n';
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return out;
}

std::string RealScalar(double v) {
    if (std::isnan(v)) return BitsOf(v) == kDefaultNaNBits ? ".nan" : "!f64 0x" + Hex(BitsOf(v), 16);
    if (std::isinf(v)) return v > 0 ? ".inf" : "-.inf";
    char buffer[64];
    // Without a precision to_chars gives the shortest text that reads back to the same double: 0.1
    // gives "0.1", 2.0 gives "2", which the next step makes "2.0", and 1e21 gives "1e+21", left as
    // is.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string text(buffer, result.ptr);
    // "1" would read as an integer to a person; the value is a real.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::optional<double> ReadRealScalar(std::string_view text, std::string_view tag) {
    if (tag == "!f64") {
        // The bits are 1 to 16 hex digits after 0x, missing high digits being zero, so 0x1 is the
        // smallest positive subnormal.
        if (text.size() < 3 || text.size() > 18 || (text.substr(0, 2) != "0x" && text.substr(0, 2) != "0X"))
            return std::nullopt;
        uint64_t bits = 0;
        for (char c : text.substr(2)) {
            int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            bits = (bits << 4) | static_cast<uint64_t>(d);
        }
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    if (text.empty()) return std::nullopt;
    // One sign, then the number; from_chars reads a "-" but no "+".
    std::string_view body = text;
    if (body.front() == '-' || body.front() == '+') body.remove_prefix(1);
    // Exactly one optional sign: "+-1" and "--1" are refused.
    if (body.empty() || body.front() == '-' || body.front() == '+') return std::nullopt;
    const bool negative = text.front() == '-';
    for (std::string_view inf : {".inf", ".Inf", ".INF"})
        if (body == inf) return negative ? -HUGE_VAL : HUGE_VAL;
    // NaN is matched against the whole text, so a signed .nan falls through to from_chars and is
    // refused.
    for (std::string_view nan : {".nan", ".NaN", ".NAN"})
        if (text == nan) return std::numeric_limits<double>::quiet_NaN();
    if (text.front() == '+') text = body;
    double v = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // The whole text must be read and in range: "1.5x" and "1e400" are both refused.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<int64_t> ReadIntegerScalar(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The 0x prefix counts only when something follows it, so "0x" alone stays decimal and fails
    // on the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    uint64_t magnitude = 0;
    constexpr uint64_t kLimit = uint64_t{1} << 63;  // the magnitude of INT64_MIN
    for (char c : text) {
        int d = HexDigit(c);
        if (d < 0 || d >= base) return std::nullopt;
        // Checks magnitude * base + d <= 2^63 without overflowing, which leaves room for
        // INT64_MIN.
        if (magnitude > (kLimit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return std::nullopt;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    if (!negative && magnitude == kLimit) return std::nullopt;
    // Negating in unsigned arithmetic wraps, so a magnitude of 2^63 turns into INT64_MIN without a
    // signed overflow.
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

}  // namespace zorvik
