// Numeric functions of the scripts. Results that are no finite number (an
// argument outside a function's domain, an overflow) fail the call.
#include <cmath>

#include "base/numbers.h"
#include "scriptlib/args.h"
#include "scriptlib/general.h"
#include "scriptlib/pool.h"

namespace zorvik::scriptlib {

namespace {

double Finite(double v) {
    if (!std::isfinite(v)) Fail();
    return v;
}

TValue Int32Result(double whole) {
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) Fail();
    return TValue::Integer(static_cast<int32_t>(whole));
}

void Abs(Call& c) { c.Return(TValue::Real(Finite(std::fabs(c.Real(0))))); }

void Int(Call& c) {
    const double whole = std::trunc(Finite(c.Real(0)));
    if (whole < -9223372036854775808.0 || whole >= 9223372036854775808.0) Fail();
    c.Return(TValue::Int64(static_cast<int64_t>(whole)));
}

void Frac(Call& c) {
    const double x = Finite(c.Real(0));
    c.Return(TValue::Real(x - std::trunc(x)));
}

void Round(Call& c) { c.Return(Int32Result(RoundHalfEven(c.Real(0)))); }
void Trunc(Call& c) { c.Return(Int32Result(std::trunc(c.Real(0)))); }
void Ceil(Call& c) { c.Return(Int32Result(std::ceil(c.Real(0)))); }
void Floor(Call& c) { c.Return(Int32Result(std::floor(c.Real(0)))); }

void Sign(Call& c) {
    const int32_t n = c.Int(0);
    c.Return(TValue::ShortInt(static_cast<int8_t>(n > 0 ? 1 : n < 0 ? -1 : 0)));
}

template <double (*F)(double)>
void RealFunction(Call& c) {
    c.Return(TValue::Real(Finite(F(c.Real(0)))));
}

double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double ArcSin(double x) { return std::asin(x); }
double ArcCos(double x) { return std::acos(x); }
double ArcTan(double x) { return std::atan(x); }
double Exp(double x) { return std::exp(x); }
double Ln(double x) { return std::log(x); }
double Sqr(double x) { return x * x; }
double Sqrt(double x) { return std::sqrt(x); }

// The base multiplied by itself (by squaring), the reciprocal for a
// negative exponent.
void IntPower(Call& c) {
    const double base = c.Real(0);
    const int64_t exponent = c.Truncated(1);
    uint64_t n = exponent < 0 ? 0 - static_cast<uint64_t>(exponent) : static_cast<uint64_t>(exponent);
    double result = 1, power = base;
    while (n != 0) {
        if (n & 1) result *= power;
        n >>= 1;
        if (n != 0) power *= power;
    }
    if (exponent < 0) {
        if (result == 0) Fail();
        result = 1 / result;
    }
    c.Return(TValue::Real(Finite(result)));
}

// The remainder of truncating division: the sign of the dividend.
void Mod(Call& c) {
    const int32_t a = c.Int(0), b = c.Int(1);
    if (b == 0) FailWith("Division by zero");
    c.Return(TValue::Integer(b == -1 ? 0 : a % b));
}

// One draw of the engine's generator. A range of 0 or less still draws
// (so later draws do not depend on it) and gives 0.
void Random(Call& c) {
    if (!c.calc.UserData) Fail();  // an interpreter outside the pool has no generator
    const int32_t n = c.Int(0);
    const uint32_t r = SharedRandom(c.calc).Draw(n > 0 ? static_cast<uint32_t>(n) : 0);
    c.Return(TValue::Integer(static_cast<int32_t>(r)));
}

// Every argument must be of the first one's kind; ties keep the earlier one.
template <Tok Better>
void Extreme(Call& c) {
    c.Return(c.Value(0));
    for (size_t i = 0; i < c.Count(); ++i) {
        if (c.Value(i).Kind() != c.result.Value.Kind()) Fail();
        if (Operate(c, Better, c.Value(i), c.result.Value).IntBits() != 0) c.Return(c.Value(i));
    }
}

// The argument (when a variable, the variable) plus or minus the step, by
// the script language's own "+" and "-": texts append.
template <Tok Op>
void Step(Call& c) {
    const TValue step = c.Count() == 2 ? c.Value(1) : TValue::Integer(1);
    c.Set(0, Operate(c, Op, c.Value(0), step));
}

const FunctionEntry kNumberFunctions[] = {
    {"Abs", Checked<Abs, 1>},
    {"Int", Checked<Int, 1>},
    {"Frac", Checked<Frac, 1>},
    {"Round", Checked<Round, 1>},
    {"Trunc", Checked<Trunc, 1>},
    {"Ceil", Checked<Ceil, 1>},
    {"Floor", Checked<Floor, 1>},
    {"Sign", Checked<Sign, 1>},
    {"Sin", Checked<RealFunction<Sin>, 1>},
    {"Cos", Checked<RealFunction<Cos>, 1>},
    {"Tan", Checked<RealFunction<Tan>, 1>},
    {"ArcSin", Checked<RealFunction<ArcSin>, 1>},
    {"ArcCos", Checked<RealFunction<ArcCos>, 1>},
    {"ArcTan", Checked<RealFunction<ArcTan>, 1>},
    {"Exp", Checked<RealFunction<Exp>, 1>},
    {"Ln", Checked<RealFunction<Ln>, 1>},
    {"IntPower", Checked<IntPower, 2>},
    {"Sqr", Checked<RealFunction<Sqr>, 1>},
    {"Sqrt", Checked<RealFunction<Sqrt>, 1>},
    {"Mod", Checked<Mod, 2>},
    {"Random", Checked<Random, 1>},
    {"Min", Checked<Extreme<Tok::Lt>, 1, kAnyCount>},
    {"Max", Checked<Extreme<Tok::Gt>, 1, kAnyCount>},
    {"Inc", Checked<Step<Tok::Plus>, 1, 2>},
    {"Dec", Checked<Step<Tok::Minus>, 1, 2>},
};

}  // namespace

void RegisterNumberFunctions(TPasCalc& calc) { RegisterTable(calc, kNumberFunctions); }

}  // namespace zorvik::scriptlib
