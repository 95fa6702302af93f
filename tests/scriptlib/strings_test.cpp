// Text functions and Format, run through the interpreter.
#include "library_harness.h"

namespace zorvik {
namespace {

using test::Case;
using test::ExpectCases;
using test::Failure;

// Each case runs the script and compares the value left in X: quoted text, int: or real: for
// numbers, or the failure of the named function. Char takes its code modulo 256, so 321 and 0 -
// 191 both give 65, 'A'.
TEST(TextFunctions, ConvertNumbersAndText) {
    // StrToInt allows leading blanks but not trailing ones, and reads hex after '$', 'x' or '0X'.
    // Hex wraps within 32 bits, so '$FFFFFFFF' is -1, while a ninth hex digit fails. Decimal text
    // must lie in -2147483648..2147483647. FloatToStr keeps 15 significant digits, so 2/3 ends in
    // a rounded 7. StrToFloat allows blanks on both sides but takes neither a comma nor '$'.
    ExpectCases({
        {"X := Char(65)", "'A'"},
        {"X := Char(321)", "'A'"},  // the code is taken modulo 256
        {"X := Char(0 - 191)", "'A'"},
        {"X := Char('x')", Failure("CHAR")},
        {"X := IntToStr(0 - 42)", "'-42'"},
        {"X := IntToStr(2.5)", "'2'"},  // integer of a real rounds half to even
        {"X := IntToStr('7')", "'7'"},
        {"X := StrToInt(' 12')", "int:12"},
        {"X := StrToInt('12 ')", Failure("STRTOINT") + " : '12 ' is not a valid integer value"},
        {"X := StrToInt('')", Failure("STRTOINT") + " : '' is not a valid integer value"},
        {"X := StrToInt('$1F')", "int:31"},
        {"X := StrToInt('x1f')", "int:31"},
        {"X := StrToInt('0X1F')", "int:31"},
        {"X := StrToInt('-$10')", "int:-16"},
        {"X := StrToInt('$FFFFFFFF')", "int:-1"},
        {"X := StrToInt('$100000000')", Failure("STRTOINT") + " : '$100000000' is not a valid integer value"},
        {"X := StrToInt('-2147483648')", "int:-2147483648"},
        {"X := StrToInt('2147483648')", Failure("STRTOINT") + " : '2147483648' is not a valid integer value"},
        {"X := StrToInt('+')", Failure("STRTOINT") + " : '+' is not a valid integer value"},
        {"X := StrToInt('1.5')", Failure("STRTOINT") + " : '1.5' is not a valid integer value"},
        {"X := FloatToStr(0)", "'0'"},
        {"X := FloatToStr(0 - 0.5)", "'-0.5'"},
        {"X := FloatToStr(2.5)", "'2.5'"},
        {"X := FloatToStr(100)", "'100'"},
        {"X := FloatToStr(1 / 3)", "'0.333333333333333'"},
        {"X := FloatToStr(2 / 3)", "'0.666666666666667'"},
        {"X := FloatToStr(123456789012)", "'123456789012'"},
        // Below the fifteenth decimal a value shows as zero, without a sign.
        {"X := FloatToStr(0 - 1 / 100000000000000000000)", "'0'"},
        {"X := FloatToStr('2.50')", "'2.5'"},
        {"X := StrToFloat(' 2.5 ')", "real:2.5"},
        {"X := StrToFloat('-1.5E-2')", "real:-0.015"},
        {"X := StrToFloat('1e3')", "real:1000"},
        {"X := StrToFloat('.5')", "real:0.5"},
        {"X := StrToFloat('5.')", "real:5"},
        {"X := StrToFloat('1,5')", Failure("STRTOFLOAT")},
        {"X := StrToFloat('')", Failure("STRTOFLOAT")},
        {"X := StrToFloat('1e')", Failure("STRTOFLOAT")},
        {"X := StrToFloat('1e999')", Failure("STRTOFLOAT")},
        {"X := StrToFloat('$10')", Failure("STRTOFLOAT")},
    });
}

// On a failure Val writes 0 to N. E gets the one-based place of the first character that does not
// fit, or 0 on success. '12x' stops at 3, '-' at 2 and '' at 1, while '1e999' overflows and
// reports 6, one past its five characters.
TEST(TextFunctions, ValReportsWhereTheNumberStops) {
    // The false argument goes with expectations that list the script's variables, as "N=...
    // E=...". N and E must be variables: a literal in either place fails the call.
    ExpectCases(
        {
            {"N := 1; E := 1; Val(' 12.5', N, E)", "N=real:12.5 E=int:0"},
            {"N := 1; E := 1; Val('-3e2', N, E)", "N=real:-300 E=int:0"},
            {"N := 1; E := 1; Val('12x', N, E)", "N=real:0 E=int:3"},
            {"N := 1; E := 1; Val('12 ', N, E)", "N=real:0 E=int:3"},  // trailing blanks do not fit
            {"N := 1; E := 1; Val('1e', N, E)", "N=real:0 E=int:2"},
            {"N := 1; E := 1; Val('-', N, E)", "N=real:0 E=int:2"},
            {"N := 1; E := 1; Val('', N, E)", "N=real:0 E=int:1"},
            {"N := 1; E := 1; Val('1e999', N, E)", "N=real:0 E=int:6"},
            {"E := 1; Val('12', 5, E)", Failure("VAL")},
            {"N := 1; Val('12', N, 0)", Failure("VAL")},
        },
        false);
}

// Copy counts from 1. A start below 1 is read as 1, and a start past the end gives ''. Reals are
// truncated, so 0 - 1.5 becomes -1, read as 1, and 2.9 becomes 2. A count past the end is clipped
// and a negative one gives ''. A number is turned into text first, so 12345 yields '23'.
TEST(TextFunctions, CopyPossLength) {
    // Poss takes the sought text first and gives its one-based place, or 0 when it is absent or
    // empty. Length measures a number through its text, so 1.5 counts 3.
    ExpectCases({
        {"X := Copy('abcdef', 0, 2)", "'ab'"},
        {"X := Copy('abcdef', 7, 1)", "''"},
        {"X := Copy('abcdef', 2, 0 - 1)", "''"},
        {"X := Copy('abcdef', 3, 100)", "'cdef'"},
        {"X := Copy('abcdef', 6, 1)", "'f'"},
        {"X := Copy('abcdef', 0 - 1.5, 3)", "'abc'"},   // the index is not taken off the count
        {"X := Copy('abcdef', 2.9, 2.9)", "'bc'"},       // both truncated
        {"X := Copy('abc', 1, 99999999999)", "'abc'"},
        {"X := Copy(12345, 2, 2)", "'23'"},
        {"X := Copy('abc', 'x', 1)", Failure("COPY")},
        {"X := Poss('', 'abc')", "int:0"},
        {"X := Poss('c', 'abcabc')", "int:3"},
        {"X := Poss('bc', 'abc')", "int:2"},
        {"X := Poss('x', 'abc')", "int:0"},
        {"X := Length('')", "int:0"},
        {"X := Length('abc')", "int:3"},
        {"X := Length(1.5)", "int:3"},
        {"X := Length('\xCF\xF0\xE8\xE2\xE5\xF2')", "int:6"},
    });
}

// Insert and Delete return the new text and also store it into the variable passed, so a literal
// there fails. Insert puts the text before the given place: at the front for 0, and at the end for
// any place past the length.
TEST(TextFunctions, InsertAndDeleteWriteTheirVariable) {
    // Delete leaves the text alone when the start is below 1 or past the end, or when the count is
    // not positive. It clips a count that runs past the end: 5 with 100 on 'abcdef' keeps 'abcd'.
    ExpectCases(
        {
            {"S := 'abc'; X := Insert('X', S, 10)", "S='abcX' X='abcX'"},
            {"S := 'abc'; X := Insert('X', S, 0)", "S='Xabc' X='Xabc'"},
            {"S := 'abc'; X := Insert('X', S, 2)", "S='aXbc' X='aXbc'"},
            {"S := 'abc'; X := Insert('X', S, 4)", "S='abcX' X='abcX'"},
            {"X := Insert('X', 'abc', 1)", Failure("INSERT")},
            {"S := 'abcdef'; X := Delete(S, 2, 3)", "S='aef' X='aef'"},
            {"S := 'abcdef'; X := Delete(S, 0, 3)", "S='abcdef' X='abcdef'"},
            {"S := 'abcdef'; X := Delete(S, 7, 1)", "S='abcdef' X='abcdef'"},
            {"S := 'abcdef'; X := Delete(S, 2, 0)", "S='abcdef' X='abcdef'"},
            {"S := 'abcdef'; X := Delete(S, 2, 0 - 1)", "S='abcdef' X='abcdef'"},
            {"S := 'abcdef'; X := Delete(S, 5, 100)", "S='abcd' X='abcd'"},
            {"X := Delete('abc', 1, 1)", Failure("DELETE")},
        },
        false);
}

// Trim drops codes 32 and below at either end, so a tab and code 1 go, and an all-blank text
// becomes ''. The case functions change letters and leave digits and blanks.
TEST(TextFunctions, TrimAndCase) {
    ExpectCases({
        {"X := Trim(Char(9) + ' ab ' + Char(1))", "'ab'"},
        {"X := TrimLeft('  ab  ')", "'ab  '"},
        {"X := TrimRight('  ab  ')", "'  ab'"},
        {"X := Trim(Char(160) + 'a')", "'\xA0" "a'"},  // the no-break space is above code 32
        {"X := Trim('   ')", "''"},
        {"X := UpperCase('abc xyz 1')", "'ABC XYZ 1'"},
        // привет ёж -> ПРИВЕТ ЁЖ, in code page 1251
        {"X := UpperCase('\xEF\xF0\xE8\xE2\xE5\xF2 \xB8\xE6')", "'\xCF\xD0\xC8\xC2\xC5\xD2 \xA8\xC6'"},
        {"X := LowerCase('ABC \xCF\xD0\xC8\xC2\xC5\xD2 \xA8')", "'abc \xEF\xF0\xE8\xE2\xE5\xF2 \xB8'"},
    });
}

// Directives take the values in order, extra values are ignored, and Format needs at least one
// value besides the pattern.
TEST(Format, DirectivesTakeTheValuesInTurn) {
    ExpectCases({
        {"X := Format('%d items', 5)", "'5 items'"},
        {"X := Format('%s and %s', 'a', 'b')", "'a and b'"},
        {"X := Format('%d %d %d!', 1, 2)", "'1 2 !'"},  // no value left: the directive goes
        {"X := Format('abc', 1)", "'abc'"},
        {"X := Format('50%', 1)", "'50%'"},        // unfinished at the end: kept
        {"X := Format('100%%', 1)", "'100%%'"},
        {"X := Format('%%d', 5)", "'%d'"},          // "%%" is one "%" inside the directive
        {"X := Format('x')", Failure("FORMAT")},
    });
}

// A width pads on the left, or on the right after '-'. A precision pads the digits with zeros
// after the sign. %x and %p print upper-case hex, %p giving eight digits for 255. %u shows -1 as
// its 32-bit unsigned 4294967295, and values beyond 32 bits still print in full.
TEST(Format, IntegerDirectives) {
    ExpectCases({
        {"X := Format('%5d|%-5d|', 42, 42)", "'   42|42   |'"},
        {"X := Format('%.3d', 7)", "'007'"},
        {"X := Format('%.3d', 0 - 7)", "'-007'"},
        {"X := Format('%x', 255)", "'FF'"},
        {"X := Format('%.4X', 255)", "'00FF'"},
        {"X := Format('%u', 0 - 1)", "'4294967295'"},
        {"X := Format('%p', 255)", "'000000FF'"},
        {"X := Format('%d', TRUE)", "'1'"},
        // Reals are cut to an integer on the second attempt.
        {"X := Format('%d', 3.7)", "'3'"},
        {"X := Format('%d', 0 - 3.7)", "'-3'"},
        {"X := Format('%d', 10000000000)", "'10000000000'"},
        {"X := Format('%x', 4294967296.5)", "'100000000'"},
        // Texts get no second attempt.
        {"X := Format('%d', '5')", Failure("FORMAT")},
    });
}

TEST(Format, RealDirectivesInTheCLocale) {
    ExpectCases({
        {"X := Format('%.2f', 3.14159)", "'3.14'"},
        {"X := Format('%f', 2)", "'2.00'"},
        {"X := Format('%5.1f|', 2.25)", "'  2.2|'"},
        {"X := Format('%.0f', 2.5)", "'2'"},
        {"X := Format('%e', 1234.5)", "'1.23450000000000E+003'"},
        {"X := Format('%.3e', 1234.5)", "'1.23E+003'"},
        {"X := Format('%.2e', 0 - 0.000123)", "'-1.2E-004'"},
        {"X := Format('%g', 0.5)", "'0.5'"},
        {"X := Format('%g', 1 / 3)", "'0.333333333333333'"},
        {"X := Format('%g', 100000000000000000000)", "'1E20'"},
        {"X := Format('%.3g', 1234.5)", "'1.23E3'"},
        {"X := Format('%n', 1234567.891)", "'1,234,567.89'"},
        {"X := Format('%.0n', 0 - 1234567)", "'-1,234,567'"},
        {"X := Format('%.1n', 999)", "'999.0'"},
        {"X := Format('%m', 0 - 1234.5)", "'-1,234.50'"},
        {"X := Format('%m', 5)", "'5.00'"},
    });
}

// %s turns numbers and booleans into text and cuts it to the precision. Each refused case fails
// the call: an unknown letter, a '*' width, a second dot, a width of 5000 and a text for %f.
TEST(Format, TextAndRefusedDirectives) {
    ExpectCases({
        {"X := Format('[%s]', 12)", "'[12]'"},
        {"X := Format('[%s]', 2.5)", "'[2.5]'"},
        {"X := Format('[%s]', TRUE)", "'[True]'"},
        {"X := Format('[%.2s]', 'abcdef')", "'[ab]'"},
        {"X := Format('[%-6s]', 'ab')", "'[ab    ]'"},
        {"X := Format('[%6s]', 'ab')", "'[    ab]'"},
        {"X := Format('%q', 1)", Failure("FORMAT")},
        {"X := Format('%*d', 5)", Failure("FORMAT")},
        {"X := Format('%1.2.3f', 5)", Failure("FORMAT")},
        {"X := Format('%5000d', 1)", Failure("FORMAT")},  // widths are bounded
        {"X := Format('%f', 'abc')", Failure("FORMAT")},
    });
}

}  // namespace
}  // namespace zorvik
