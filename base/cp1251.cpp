/*
 * Converts between Windows code page 1251 and UTF-8, and maps case and trims 1251 text. Decoding
 * goes byte by byte through a table of the upper half; encoding reads strict UTF-8 one character
 * at a time and maps each code point back to a byte, failing the whole string at the first
 * character that has none. Case mapping covers ASCII letters, the 0xC0-0xFF Cyrillic block and the
 * single pair at 0xA8/0xB8.
 */
#include "base/cp1251.h"

namespace zorvik {

namespace {

// Code points of bytes 0x80-0xFF. 0x98 is undefined in the code page; it maps to
// the C1 control U+0098 so that arbitrary bytes survive a round trip.
constexpr char32_t kHighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 0xC0: А-я follow in order
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Example: U+0410 gives 0xD0 0x90; U+2116 gives 0xE2 0x84 0x96.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // The table holds nothing above U+FFFF.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 character at `pos`, rejecting overlong forms, surrogates,
// code points above U+10FFFF and truncated sequences. Returns its length, or 0.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& cp) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    std::size_t length;
    // The second byte's bounds narrow for leads E0 and F0 (overlong forms), ED (surrogates) and F4
    // (above U+10FFFF).
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // Leads C0 and C1 could only start overlong forms; continuation bytes and F5-FF never lead and
    // fall to the final else.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // pos < size holds here, so the subtraction cannot wrap.
    if (text.size() - pos < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char c = byte(pos + i);
        if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return 0;
        // Example: D0 90 starts with cp 0x10, then (0x10 << 6) | 0x10 = 0x410.
        cp = (cp << 6) | (c & 0x3F);
    }
    return length;
}

std::optional<unsigned char> EncodeCp1251(char32_t cp) {
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    // Contiguous А-я block: U+0430 gives 0xC0 + 0x20 = 0xF0.
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<unsigned char>(0xC0 + (cp - 0x0410));
    // Only the first 64 entries (bytes 0x80-0xBF) are searched, since the block above is handled
    // by the previous line; U+0098 comes back as 0x98.
    for (int i = 0; i < 0x40; ++i) {
        if (kHighHalf[i] == cp) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        AppendUtf8(out, c < 0x80 ? c : kHighHalf[c - 0x80]);
    }
    return out;
}

// On failure badOffset, when given, gets the byte position of the first character that does not
// decode or has no 1251 byte; it is left untouched on success.
std::optional<std::string> Utf8ToCp1251(std::string_view text, std::size_t* badOffset) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        std::size_t length = DecodeUtf8(text, pos, cp);
        // A decode failure (length 0) and an unmappable code point both end in the same failure.
        std::optional<unsigned char> byte = length ? EncodeCp1251(cp) : std::nullopt;
        if (!byte) {
            if (badOffset) *badOffset = pos;
            return std::nullopt;
        }
        out += static_cast<char>(*byte);
        pos += length;
    }
    return out;
}

unsigned char UpperCp1251(unsigned char c) {
    // c >= 0xE0 covers а-я, moving them to 0xC0-0xDF. Other letters in 0x80-0xBF besides ё are
    // returned unchanged.
    if ((c >= 'a' && c <= 'z') || c >= 0xE0) return c - 0x20;
    if (c == 0xB8) return 0xA8;  // ё
    return c;
}

unsigned char LowerCp1251(unsigned char c) {
    // The same letter set as UpperCp1251, in reverse.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF)) return c + 0x20;
    if (c == 0xA8) return 0xB8;  // Ё
    return c;
}

std::string UpperCp1251(std::string_view text) {
    std::string out(text);
    for (char& ch : out) ch = static_cast<char>(UpperCp1251(static_cast<unsigned char>(ch)));
    return out;
}

std::string LowerCp1251(std::string_view text) {
    std::string out(text);
    for (char& ch : out) ch = static_cast<char>(LowerCp1251(static_cast<unsigned char>(ch)));
    return out;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        // Bytes at and above 0x80 are left alone, unlike UpperCp1251.
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 0x20);
    }
    return out;
}

bool EqualsIgnoreCaseCp1251(std::string_view a, std::string_view b) {
    // Bytes are compared one to one, so differing lengths cannot match; folding through
    // UpperCp1251 makes ё equal Ё.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperCp1251(static_cast<unsigned char>(a[i])) != UpperCp1251(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Every byte up to space, control characters included, is trimmed; bytes at and above 0x80, such
// as 0xA0, are kept. The result is a view into `text`, so the input must outlive it.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

}  // namespace zorvik
