// Code page 1251 text, the byte encoding every game string uses inside the
// engine, and its conversion to and from UTF-8 at the program's edges.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik {

// Every byte maps to one code point. The one byte that code page 1251 leaves
// undefined (0x98) maps to U+0098 so that any byte string survives a round trip.
std::string Cp1251ToUtf8(std::string_view text);

// Converts UTF-8 to code page 1251. Returns nothing when the input is not valid
// UTF-8 or holds a character the code page lacks; `badOffset` (if given) then
// receives the byte offset of the offending character in the input.
std::optional<std::string> Utf8ToCp1251(std::string_view text, std::size_t* badOffset = nullptr);

// Upper and lower case of one code page 1251 byte: Latin a-z, Cyrillic
// а-я (0xE0-0xFF against 0xC0-0xDF) and ё/Ё (0xB8/0xA8). Other bytes are unchanged.
unsigned char UpperCp1251(unsigned char c);
unsigned char LowerCp1251(unsigned char c);
std::string UpperCp1251(std::string_view text);
std::string LowerCp1251(std::string_view text);

// Without the blanks and control characters (bytes up to 32) at either end,
// as the engine's Trim takes them off.
std::string_view Trim(std::string_view text);

// Upper case of the ASCII letters only; the engine upper-cases names this way.
std::string UpperAscii(std::string_view text);

// True when `text`, upper-cased as UpperAscii does, equals `upper`; no copy is made.
inline bool UpperAsciiEquals(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c != upper[i]) return false;
    }
    return true;
}

// Comparison ignoring the case of Latin and Cyrillic letters of code page 1251.
bool EqualsIgnoreCaseCp1251(std::string_view a, std::string_view b);

}  // namespace zorvik
