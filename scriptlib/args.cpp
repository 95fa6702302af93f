/*
 * Applies a script operator to the by-value left operand, which receives the result; a mismatch
 * fails the call.
 */
#include "scriptlib/args.h"

#include "script/calc.h"

namespace zorvik::scriptlib {

TValue Operate(Call& c, Tok op, TValue left, const TValue& right) {
    if (!ApplyOperator(op, left, right, c.calc.Host())) Fail();
    return left;
}

}  // namespace zorvik::scriptlib
