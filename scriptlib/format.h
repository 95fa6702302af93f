// The directive rules of the script function Format.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "script/varlist.h"

namespace zorvik::scriptlib {

// Copies `pattern`, replacing each directive ("%", then anything up to and
// including the first letter) by the next value of `values` (from position
// `first` on) formatted by it. A directive with no value left is dropped; an
// unfinished directive at the end is kept as it is. A value that is not text
// and that the directive does not take is cut to a 64-bit integer and tried
// once more; when that fails too the call fails (the helpers of
// scriptlib/args.h throw).
//
// One directive: "%" ["-"] [width] ["." precision] type, where "%%" stands
// for "%" and the type letter (either case) is
//   d u x    integers: decimal, unsigned decimal, upper-case hexadecimal;
//            precision = least number of digits
//   p        integers and element references: eight hexadecimal digits
//   e        number as d.dddE+ddd; precision = significant digits (15)
//   f        number with precision decimals (2)
//   g        the shorter of fixed and exponent forms; precision = significant digits (15)
//   n        as f with thousands separators
//   m        currency style of the locale; precision = decimals (the locale's)
//   s        any value as text; precision = most characters
// Numbers use the locale's decimal point; widths pad with blanks, "-" on the right.
std::string FormatValues(std::string_view pattern, const TVarList& values, size_t first);

}  // namespace zorvik::scriptlib
