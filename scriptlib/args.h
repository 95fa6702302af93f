// How the script functions read their arguments. Every function is
// written as `void F(Call&)` and registered through `Checked<F, min, max>`,
// which checks the argument count; the helpers below convert arguments and
// fail the call in one way everywhere:
//
//   - `Fail()` fails plainly: the interpreter logs
//     "Invalid parameters, function NAME";
//   - `FailWith(message)` adds " : message" to that line.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "script/calc.h"
#include "script/tokens.h"
#include "script/value.h"
#include "script/varlist.h"

namespace zorvik::scriptlib {

// Thrown by the helpers and caught by `Checked`; never leaves a callback.
struct CallFailed {};

[[noreturn]] inline void Fail() { throw CallFailed{}; }
[[noreturn]] inline void FailWith(std::string message) { throw ScriptFunctionError(std::move(message)); }

// One call of a library function: the interpreter, the argument list (read
// by position) and the result slot.
class Call {
public:
    Call(TPasCalc& calc, TVarList& args, TVar& result) : calc(calc), args(args), result(result) {}

    size_t Count() const { return args.Count(); }
    const TValue& Value(size_t i) const { return args[i].Value; }
    bool IsVar(size_t i) const { return args[i].Name == "VAR"; }
    // Functions that write an argument back require that it was written as a
    // bare variable name.
    void RequireVar(size_t i) const {
        if (!IsVar(i)) Fail();
    }

    // The value conversions of the interpreter; a value that does not
    // convert fails the call.
    int32_t Int(size_t i) const { return Must(Value(i).ToInt32()); }
    double Real(size_t i) const { return Must(Value(i).ToReal()); }
    std::string Text(size_t i) const { return Must(Value(i).ToText()); }
    // Real of the argument with its fraction cut off (toward zero). Integer
    // kinds are taken exactly; NaN, infinities and values beyond 64 bits fail.
    int64_t Truncated(size_t i) const { return TruncateTo64(Value(i)); }

    // Changes an argument in place; "VAR" arguments are copied back into
    // their variables after the call succeeds.
    void Set(size_t i, TValue value) { args.ValueAt(i) = std::move(value); }
    // The value of the call. The result keeps the name the interpreter gave it.
    void Return(TValue value) { result.Value = std::move(value); }

    static int64_t TruncateTo64(const TValue& v) {
        if (v.IsOrdinal()) return v.IntBits();
        double r = Must(v.ToReal());
        if (!std::isfinite(r)) Fail();
        r = std::trunc(r);
        // 2^63 itself does not fit; -2^63 does.
        if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) Fail();
        return static_cast<int64_t>(r);
    }

    TPasCalc& calc;
    TVarList& args;
    TVar& result;

private:
    template <typename T>
    static T Must(std::optional<T> v) {
        if (!v) Fail();
        return std::move(*v);
    }
};

// A binary operator of the script language on two values, with the same
// rules as in scripts (text keys in double quotes are looked up first).
// Fails the call when the operands do not combine.
TValue Operate(Call& c, Tok op, TValue left, const TValue& right);

using FunctionBody = void (*)(Call&);

// No upper limit on the argument count.
inline constexpr int kAnyCount = -1;

// The callback the interpreter calls: checks that the argument count lies in
// [Min, Max] and runs the body.
template <FunctionBody Body, int Min, int Max = Min>
bool Checked(TPasCalc& calc, TVarList& args, TVar& result) {
    const int n = static_cast<int>(args.Count());
    if (n < Min || (Max != kAnyCount && n > Max)) return false;
    try {
        Call call(calc, args, result);
        Body(call);
        return true;
    } catch (const CallFailed&) {
        return false;
    }
}

struct FunctionEntry {
    const char* name;
    TCalcFunction callback;
};

template <size_t N>
void RegisterTable(TPasCalc& calc, const FunctionEntry (&table)[N]) {
    for (const FunctionEntry& entry : table) calc.RegisterFunction(entry.name, entry.callback);
}

}  // namespace zorvik::scriptlib
