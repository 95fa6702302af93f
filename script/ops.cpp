// The operator rules of the script language on script values.
#include <cmath>
#include <limits>

#include "base/numbers.h"
#include "script/calc_internal.h"

namespace zorvik::calc_detail {

namespace {

// A value as a number: integers (and Booleans, element ids, empty) exactly,
// reals as reals, numeric text converted. Nothing for text that is no number.
struct Num {
    bool isInt = true;
    int64_t i = 0;
    double r = 0;
    // Used where one side is real or the operation works on reals; pairs of integers are handled
    // through i directly.
    double AsReal() const { return isInt ? static_cast<double>(i) : r; }
};

// Fails only for text that parses neither as a 32-bit integer nor as a real; every other kind
// yields a number, so callers treat false as no numeric meaning.
bool ToNum(const TValue& v, Num& n) {
    switch (v.Kind()) {
        case ValueKind::Real:
        case ValueKind::Date:
            n.isInt = false;
            n.r = v.RealBits();
            return true;
        case ValueKind::String: {
            // Integer text is tried first so "7" stays an exact integer; "7.5" falls through to
            // ParseReal and becomes a real.
            if (auto i = ParseInt32(v.Text())) {
                n.isInt = true;
                n.i = *i;
                return true;
            }
            if (auto r = ParseReal(v.Text())) {
                n.isInt = false;
                n.r = *r;
                return true;
            }
            return false;
        }
        case ValueKind::Element:
            n.isInt = true;
            n.i = v.ElementId();
            return true;
        default:  // ordinal kinds, Boolean (1 or 0), empty (0)
            n.isInt = true;
            n.i = v.IntBits();
            return true;
    }
}

// Results outside the 32-bit integer range become reals: 2147483647 + 1 gives the real 2147483648
// rather than wrapping.
TValue IntResult(int64_t v) {
    if (v >= INT32_MIN && v <= INT32_MAX) return TValue::Integer(static_cast<int32_t>(v));
    return TValue::Real(static_cast<double>(v));
}

void SetIntResult(TValue& out, int64_t v) {
    if (v >= INT32_MIN && v <= INT32_MAX) {
        out.SetInteger(static_cast<int32_t>(v));
    } else {
        out.SetReal(static_cast<double>(v));
    }
}


// Integers and reals meeting each other: the common case, done without
// conversions. False when the general rules must decide.
bool FastNumeric(Tok op, TValue& left, const TValue& right) {
    const ValueKind lk = left.Kind(), rk = right.Kind();
    if (lk == ValueKind::Integer && rk == ValueKind::Integer) {
        // Both operands are widened to 64 bits, where the sum, difference or product of two 32-bit
        // values cannot overflow; 100000 * 100000 = 10000000000 then leaves as a real through
        // SetIntResult.
        const int64_t a = left.IntBits(), b = right.IntBits();
        switch (op) {
            case Tok::Plus: SetIntResult(left, a + b); return true;
            case Tok::Minus: SetIntResult(left, a - b); return true;
            case Tok::Star: SetIntResult(left, a * b); return true;
            case Tok::And: left.SetInteger(static_cast<int32_t>(a & b)); return true;
            case Tok::Or: left.SetInteger(static_cast<int32_t>(a | b)); return true;
            case Tok::Xor: left.SetInteger(static_cast<int32_t>(a ^ b)); return true;
            default:
                // Integer "/" and any other non-comparison fall through to ApplyBinary's general
                // rules, where division gives a real, e.g. 7 / 2 = 3.5.
                if (!IsComparison(op)) return false;
                left.SetBoolean(CompareValues(op, a, b));
                return true;
        }
    }
    const bool lNum = lk == ValueKind::Integer || lk == ValueKind::Real;
    const bool rNum = rk == ValueKind::Integer || rk == ValueKind::Real;
    if (!lNum || !rNum) return false;
    const double a = lk == ValueKind::Real ? left.RealBits() : static_cast<double>(left.IntBits());
    const double b = rk == ValueKind::Real ? right.RealBits() : static_cast<double>(right.IntBits());
    switch (op) {
        case Tok::Plus: left.SetReal(a + b); return true;
        case Tok::Minus: left.SetReal(a - b); return true;
        case Tok::Star: left.SetReal(a * b); return true;
        case Tok::Slash:
            // A zero divisor is left to the general path, which refuses it.
            if (b == 0) return false;
            left.SetReal(a / b);
            return true;
        default:
            // NaN comparisons go on to Compare, where every comparison except Ne is false.
            if (!IsComparison(op) || std::isnan(a) || std::isnan(b)) return false;
            left.SetBoolean(CompareValues(op, a, b));
            return true;
    }
}

// A double-quoted literal is a key of the language table.
void Translate(TValue& v, ScriptHost* host) {
    // The key is the text between the first and last characters, so a quoted Hello looks up Hello;
    // when the table gives empty text the literal keeps its quotes.
    if (!host || !v.IsString()) return;
    const std::string& s = v.Text();
    if (s.empty() || s.front() != '"') return;
    std::string key = s.size() >= 2 ? s.substr(1, s.size() - 2) : std::string();
    std::string text = host->TranslateKey(key);
    if (!text.empty()) v = TValue::String(std::move(text));
}

bool Compare(Tok op, const TValue& a, const TValue& b, bool& out) {
    int cmp = 0;
    // Empty values count as text here, so an empty value against a string compares as the empty
    // string; text against anything else goes through ToNum.
    const bool aText = a.IsString() || a.IsEmpty();
    const bool bText = b.IsString() || b.IsEmpty();
    if (aText && bText) {
        cmp = a.Text().compare(b.Text());
        // std::string::compare orders by bytes, so as text "B" comes before "a" and "10" before
        // "9".
        cmp = cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
    } else {
        Num x, y;
        // Non-numeric text against a number makes the comparison fail, and ApplyBinary then
        // returns false.
        if (!ToNum(a, x) || !ToNum(b, y)) return false;
        if (x.isInt && y.isInt) {
            cmp = x.i < y.i ? -1 : (x.i > y.i ? 1 : 0);
        } else {
            double p = x.AsReal(), q = y.AsReal();
            // With any NaN operand only Ne is true, as in IEEE unordered comparison.
            if (std::isnan(p) || std::isnan(q)) {
                out = op == Tok::Ne;
                return true;
            }
            cmp = p < q ? -1 : (p > q ? 1 : 0);
        }
    }
    switch (op) {
        case Tok::Eq: out = cmp == 0; break;
        case Tok::Ne: out = cmp != 0; break;
        case Tok::Gt: out = cmp > 0; break;
        case Tok::Lt: out = cmp < 0; break;
        case Tok::Ge: out = cmp >= 0; break;
        default: out = cmp <= 0; break;
    }
    return true;
}

// Ordinal kinds and Booleans take part in And, Or and Xor; reals and text do not.
bool IsLogicalOperand(const TValue& v) { return v.IsOrdinal() || v.Kind() == ValueKind::Boolean; }

}  // namespace

bool ApplyBinary(Tok op, TValue& left, const TValue& rightIn, ScriptHost* host) {
    // The fast path runs before translation, so numeric operands never reach the language table.
    if (FastNumeric(op, left, rightIn)) return true;
    Translate(left, host);
    // The right operand is copied so its translation does not change the caller's value.
    TValue right = rightIn;
    Translate(right, host);
    switch (op) {
        case Tok::Eq:
        case Tok::Ne:
        case Tok::Gt:
        case Tok::Lt:
        case Tok::Ge:
        case Tok::Le: {
            bool result = false;
            if (!Compare(op, left, right, result)) return false;
            left = TValue::Boolean(result);
            return true;
        }
        case Tok::Or:
        case Tok::And:
        case Tok::Xor: {
            if (!IsLogicalOperand(left) || !IsLogicalOperand(right)) return false;
            // Two Booleans give a Boolean; any other mix of ordinal operands gives an integer,
            // e.g. 6 and 3 combined with And give 2.
            const bool logical = left.Kind() == ValueKind::Boolean && right.Kind() == ValueKind::Boolean;
            int64_t a = left.IntBits(), b = right.IntBits();
            int64_t r = op == Tok::Or ? (a | b) : op == Tok::And ? (a & b) : (a ^ b);
            left = logical ? TValue::Boolean(r != 0) : IntResult(static_cast<int32_t>(r));
            return true;
        }
        default:
            break;
    }
    // Concatenation needs at least one string and no side other than string or empty, so the
    // string "2" plus the integer 3 goes on to the numeric rules and gives 5.
    if (op == Tok::Plus && (left.IsString() || right.IsString()) &&
        (left.IsString() || left.IsEmpty()) && (right.IsString() || right.IsEmpty())) {
        left = TValue::String(left.Text() + right.Text());
        return true;
    }
    // Elements are refused by every arithmetic rule below.
    if (left.IsElement() || right.IsElement()) return false;
    Num a, b;
    if (!ToNum(left, a) || !ToNum(right, b)) return false;
    // 64-bit integers (from library functions) that overflow go on as reals.
    int64_t exact = 0;
    switch (op) {
        case Tok::Plus:
            // Two 64-bit integers whose sum overflows int64 give the real sum; a sum that fits in
            // 64 bits but not in 32 leaves through IntResult as a real as well.
            left = a.isInt && b.isInt && !__builtin_add_overflow(a.i, b.i, &exact) ? IntResult(exact)
                                                                                 : TValue::Real(a.AsReal() + b.AsReal());
            return true;
        case Tok::Minus:
            left = a.isInt && b.isInt && !__builtin_sub_overflow(a.i, b.i, &exact) ? IntResult(exact)
                                                                                 : TValue::Real(a.AsReal() - b.AsReal());
            return true;
        case Tok::Star:
            left = a.isInt && b.isInt && !__builtin_mul_overflow(a.i, b.i, &exact) ? IntResult(exact)
                                                                                 : TValue::Real(a.AsReal() * b.AsReal());
            return true;
        case Tok::Slash:
            // Division by zero is refused like any other impossible operation.
            if (b.AsReal() == 0) return false;
            left = TValue::Real(a.AsReal() / b.AsReal());
            return true;
        case Tok::Caret: {
            // Base and exponent pass through float, so both carry only single precision before pow
            // works in double.
            float base = static_cast<float>(a.AsReal());
            float exponent = static_cast<float>(b.AsReal());
            left = TValue::Real(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
            return true;
        }
        case Tok::Shl:
        case Tok::Shr: {
            if (!a.isInt || !b.isInt) return false;
            // Shifts work on the low 32 bits as unsigned and mask the count to 0..31: 1 shifted
            // left by 33 gives 2, and -1 shifted right by 28 gives 15 because zeros come in.
            uint32_t bits = static_cast<uint32_t>(a.i);
            uint32_t count = static_cast<uint32_t>(b.i) & 31u;
            uint32_t r = op == Tok::Shl ? bits << count : bits >> count;
            left = TValue::Integer(static_cast<int32_t>(r));
            return true;
        }
        default:
            return false;
    }
}

bool ApplyUnary(Tok op, TValue& value) {
    // Unary plus leaves any value, even text or an element, unchanged.
    if (op == Tok::Plus) return true;
    if (value.IsElement()) return false;
    Num n;
    if (!ToNum(value, n)) return false;
    if (op == Tok::Not) {
        // Logical negation yields a Byte: 1 for a zero value, 0 otherwise.
        value = TValue::Byte((n.isInt ? n.i == 0 : n.r == 0) ? 1 : 0);
        return true;
    }
    // Any other operator negates. INT64_MIN has no int64 negation and goes to the real path;
    // negating -2147483648 gives 2147483648, which IntResult turns into a real.
    value = n.isInt && n.i != INT64_MIN ? IntResult(-n.i) : TValue::Real(-n.AsReal());
    return true;
}

bool ToCondition(const TValue& v, bool& out) {
    // An element is true when its id is nonzero; other kinds go by ToBool and fail when it gives
    // no truth value.
    if (v.IsElement()) {
        out = v.ElementId() != 0;
        return true;
    }
    std::optional<bool> b = v.ToBool();
    if (!b) return false;
    out = *b;
    return true;
}

}  // namespace zorvik::calc_detail

namespace zorvik {

bool ApplyOperator(Tok op, TValue& left, const TValue& right, ScriptHost* host) {
    return calc_detail::ApplyBinary(op, left, right, host);
}

}  // namespace zorvik
