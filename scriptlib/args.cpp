#include "scriptlib/args.h"

#include "script/calc_internal.h"

namespace zorvik::scriptlib {

TValue Operate(Call& c, Tok op, TValue left, const TValue& right) {
    if (!calc_detail::ApplyBinary(op, left, right, c.calc.Host())) Fail();
    return left;
}

}  // namespace zorvik::scriptlib
