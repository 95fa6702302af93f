// The general-purpose script functions: text, numbers, dates and times, and
// script variables by name. Each themed file registers its own table.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "script/calc.h"

namespace zorvik::scriptlib {

// Char, IntToStr, StrToInt, FloatToStr, StrToFloat, Val, Copy, Poss, Length,
// Insert, Delete, Trim, TrimLeft, TrimRight, UpperCase, LowerCase, Format.
void RegisterStringFunctions(TPasCalc& calc);
// Abs, Int, Frac, Round, Trunc, Ceil, Floor, Sign, Sin, Cos, Tan, ArcSin,
// ArcCos, ArcTan, Exp, Ln, IntPower, Sqr, Sqrt, Mod, Random, Min, Max, Inc, Dec.
void RegisterNumberFunctions(TPasCalc& calc);
// Now, Date, Time, DateToStr, TimeToStr, StrToDate, StrToTime,
// FormatDateTime, DayOfWeek, IncMonth, DecodeDate, DecodeTime, EncodeDate,
// EncodeTime, YearDays, YearFrac.
void RegisterDateFunctions(TPasCalc& calc);
// Decode, GetVar, SetVar.
void RegisterVariableFunctions(TPasCalc& calc);

// All of the above.
void RegisterGeneralFunctions(TPasCalc& calc);

// Integer text as StrToInt reads it: blanks (spaces, tabs) before, an
// optional sign, then decimal digits or hexadecimal digits after "$", "x",
// "X", "0x" or "0X"; nothing else may follow. Decimal values must fit in 32
// signed bits; hexadecimal values in 32 bits, read as a signed bit pattern.
std::optional<int32_t> StrToIntValue(std::string_view text);

}  // namespace zorvik::scriptlib
