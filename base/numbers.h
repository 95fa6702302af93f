// Number parsing and formatting shared by the INI tables, the scene model and
// the script values, so that every place reads "integer text" the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik {

// Integer text as the engine's StrToInt reads it: optional blanks before,
// optional sign, then decimal digits, or hex digits after "$", "x", "X", "0x" or "0X".
// Decimal values must fit in 32 signed bits; hex gives any 32-bit pattern.
std::optional<int32_t> ParseInt32(std::string_view text);

// Real-number text with "." as the decimal point whatever the locale (blanks around allowed).
std::optional<double> ParseReal(std::string_view text);

// Rounds to the nearest integer, ties to even (the engine's rounding everywhere).
double RoundHalfEven(double v);
// Rounds half-even and saturates to the 32-bit range (NaN gives 0).
int32_t RoundToInt32(double v);

// The shortest general text of a real: up to 15 significant digits, "." as
// the decimal point, an exponent as "E" with sign and no leading zeros ("1E20", "1.5E-7").
std::string RealToText(double v);

}  // namespace zorvik
