// The rules for names of variables, functions and paths.
#pragma once

#include <string_view>

namespace zorvik {

// Identifier characters: ".", digits, Latin letters, "_", and the code page
// 1251 Cyrillic letters (0xA8, 0xB8, 0xC0-0xFF). "." counts because names may be paths.
bool IsIdentChar(unsigned char c);

// A non-empty name whose first character is an identifier character but not a
// digit and whose further characters are identifier characters; from the first
// "[" on only digits, "-", "," and "]" may follow, and "]" only as the last character.
bool IsValidName(std::string_view name);

}  // namespace zorvik
