// Numeric functions, the shared random generator, Min/Max and Inc/Dec,
// run through the interpreter.
#include "base/random.h"
#include "library_harness.h"

namespace zorvik {
namespace {

using test::Case;
using test::ExpectCases;
using test::Failure;
using test::Library;

// Round rounds halves to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Int truncates into a
// 64-bit result. Round fails outside the 32-bit range. Abs accepts numeric strings. Sign rounds
// first, so 0.4 gives 0 and 0.6 gives 1.
TEST(NumberFunctions, RoundingAndParts) {
    ExpectCases({
        {"X := Abs(0 - 2)", "real:2"},
        {"X := Abs('-2.5')", "real:2.5"},
        {"X := Abs('x')", Failure("ABS")},
        {"X := Int(0 - 2.7)", "int64:-2"},
        {"X := Int(10000000000.5)", "int64:10000000000"},
        {"X := Frac(0 - 2.75)", "real:-0.75"},
        {"X := Round(2.5)", "int:2"},
        {"X := Round(3.5)", "int:4"},
        {"X := Round(0 - 2.5)", "int:-2"},
        {"X := Round(2.6)", "int:3"},
        {"X := Round(10000000000)", Failure("ROUND")},
        {"X := Trunc(0 - 2.7)", "int:-2"},
        {"X := Ceil(0 - 2.7)", "int:-2"},
        {"X := Ceil(2.1)", "int:3"},
        {"X := Floor(0 - 2.1)", "int:-3"},
        {"X := Floor(2.9)", "int:2"},
        {"X := Sign(0 - 5)", "short:-1"},
        {"X := Sign(0.4)", "short:0"},  // the sign of the integer of x
        {"X := Sign(0.6)", "short:1"},
        {"X := Sign(0)", "short:0"},
    });
}

// Values outside a function's domain, and results that overflow, are reported as invalid
// parameters. IntPower truncates its exponent, so 3.9 acts as 3. Mod rounds 7.6 to 8 and keeps the
// dividend's sign. The 32-bit minimum mod -1 gives 0.
TEST(NumberFunctions, MathAndItsDomains) {
    ExpectCases({
        {"X := Sin(0)", "real:0"},
        {"X := Cos(0)", "real:1"},
        {"X := Tan(0)", "real:0"},
        {"X := ArcTan(1) * 4", "real:3.14159265358979"},
        {"X := ArcSin(1) * 2", "real:3.14159265358979"},
        {"X := ArcCos(1)", "real:0"},
        {"X := Exp(0)", "real:1"},
        {"X := Ln(Exp(2))", "real:2"},
        {"X := Sqr(0 - 3)", "real:9"},
        {"X := Sqrt(16)", "real:4"},
        {"X := Ln(0)", Failure("LN")},
        {"X := Ln(0 - 1)", Failure("LN")},
        {"X := Sqrt(0 - 1)", Failure("SQRT")},
        {"X := ArcSin(2)", Failure("ARCSIN")},
        {"X := Exp(1000)", Failure("EXP")},
        {"X := IntPower(2, 10)", "real:1024"},
        {"X := IntPower(2, 0 - 2)", "real:0.25"},
        {"X := IntPower(5, 0)", "real:1"},
        {"X := IntPower(2, 3.9)", "real:8"},
        {"X := IntPower(0 - 3, 3)", "real:-27"},
        {"X := IntPower(0, 0 - 1)", Failure("INTPOWER")},
        {"X := IntPower(10, 400)", Failure("INTPOWER")},
        {"X := Mod(7, 3)", "int:1"},
        {"X := Mod(0 - 7, 3)", "int:-1"},
        {"X := Mod(7, 0 - 3)", "int:1"},
        {"X := Mod(7.6, 3)", "int:2"},  // integer of 7.6 is 8
        {"X := Mod(7, 0)", Failure("MOD") + " : Division by zero"},
        {"X := Mod(0 - 2147483647 - 1, 0 - 1)", "int:0"},
    });
}

// Every argument must be of one kind: an integer mixed with a real or a string fails, and so does
// a call without arguments.
TEST(NumberFunctions, MinMaxKeepOneKind) {
    ExpectCases({
        {"X := Min(3, 1, 2)", "int:1"},
        {"X := Max(3, 1, 2)", "int:3"},
        {"X := Max(7)", "int:7"},
        {"X := Max(1.5, 2.5)", "real:2.5"},
        {"X := Min('b', 'a', 'c')", "'a'"},
        {"X := Max(TRUE, FALSE)", "TRUE"},
        {"X := Max(1, 2.5)", Failure("MAX")},
        {"X := Min(1, '0')", Failure("MIN")},
        {"X := Min", Failure("MIN")},
    });
}

// false compares every variable left. Inc on an expression leaves N unchanged, returns nothing
// into X, and turns 2147483647 + 1 into a real.
TEST(NumberFunctions, IncAndDecChangeOnlyVariables) {
    ExpectCases(
        {
            {"N := 5; Inc(N)", "N=int:6"},
            {"N := 5; Inc(N, 3)", "N=int:8"},
            {"N := 5; Dec(N)", "N=int:4"},
            {"N := 1.5; Dec(N, 0.5)", "N=real:1"},
            {"S := 'ab'; Inc(S, 'cd')", "S='abcd'"},
            {"N := 1; X := Inc(N)", "N=int:2 X=empty"},  // the result slot is left alone
            {"N := 1; Inc(N + 0)", "N=int:1"},
            {"N := 2147483647; Inc(N)", "N=real:2147483648"},  // "+" leaves the integer range as a real
            {"S := 'ab'; Inc(S)", Failure("INC")},
            {"N := 1; Inc(N, 1, 1)", Failure("INC")},
        },
        false);
}

// Random uses the engine's shared generator and draws once per call; bounds of 0 or below still
// draw but give 0.
TEST(RandomFunction, DrawsFromTheEngineGenerator) {
    Library lib;
    lib.engine.random.Seed(12345);
    RandomGenerator expected(12345);
    const uint32_t first = expected.Draw(100);
    // The draw made for Random(0) is discarded but still advances the state.
    expected.Draw(0);
    const uint32_t third = expected.Draw(1000);
    EXPECT_EQ(lib.Outcome("A := Random(100); B := Random(0); C := Random(1000); D := Random(0 - 5)"),
              "A=int:" + std::to_string(first) + " B=int:0 C=int:" + std::to_string(third) + " D=int:0");
    // This matches the draw made for Random(0 - 5), so both states should agree.
    expected.Draw(0);
    EXPECT_EQ(lib.engine.random.State(), expected.State());  // every call drew once

    // The same seed gives the same sequence in every interpreter of the pool.
    lib.engine.random.Seed(7);
    // Another interpreter of the pool reads the same engine generator after reseeding.
    TPasCalc& other = lib.pool.Instance(3);
    other.Variables().Clear();
    ASSERT_TRUE(other.Run(other.Prepare("A := Random(2147483647)")));
    RandomGenerator again(7);
    EXPECT_EQ(other.Variables().Find("A")->Value.IntBits(), again.Draw(2147483647));
}

}  // namespace
}  // namespace zorvik
