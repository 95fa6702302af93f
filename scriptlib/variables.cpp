// Functions over script values and variables: a value chooser and access to
// the calling script's variables by a computed name.
#include "scriptlib/args.h"
#include "scriptlib/general.h"

namespace zorvik::scriptlib {

namespace {

// Decode(x, match1, result1, match2, result2, ... [, default]): the result
// after the first match equal to x (by the script's "="); with no match the
// default, which an even argument count supplies; without one the call fails.
void Decode(Call& c) {
    const size_t n = c.Count();
    for (size_t i = 1; i + 1 < n; i += 2) {
        if (Operate(c, Tok::Eq, c.Value(0), c.Value(i)).IntBits() != 0) {
            c.Return(c.Value(i + 1));
            return;
        }
    }
    if (n % 2 != 0) Fail();
    c.Return(c.Value(n - 1));
}

// The name is trimmed and upper-cased, then read like a name in the script:
// a variable, else an element path.
void GetVar(Call& c) {
    TVar var;
    if (!c.calc.GetVar(c.Text(0), var)) Fail();
    c.Return(var.Value);
}

// Only an existing variable takes the value; none is created.
void SetVar(Call& c) {
    if (!c.calc.SetVarValue(c.Text(0), c.Value(1))) Fail();
}

const FunctionEntry kVariableFunctions[] = {
    {"Decode", Checked<Decode, 3, kAnyCount>},
    {"GetVar", Checked<GetVar, 1>},
    {"SetVar", Checked<SetVar, 2>},
};

}  // namespace

void RegisterVariableFunctions(TPasCalc& calc) { RegisterTable(calc, kVariableFunctions); }

void RegisterGeneralFunctions(TPasCalc& calc) {
    RegisterStringFunctions(calc);
    RegisterNumberFunctions(calc);
    RegisterDateFunctions(calc);
    RegisterVariableFunctions(calc);
}

}  // namespace zorvik::scriptlib
