// Expressions: a token range is parsed once into a tree (parse errors become
// error nodes at the place where reading would have met them, so values,
// side effects and messages come in the same order as reading token by
// token), then evaluated as often as the script runs.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

#include "base/numbers.h"
#include "script/calc_internal.h"
#include "script/names.h"

namespace zorvik::calc_detail {

namespace {

// Maps a precedence level to its binary operators, from 1 (OR, XOR; loosest) to 6 (^, SHL, SHR;
// tightest). Level 7 is the prefix level and has no binary operators. For example, "A OR B AND C"
// is read as A OR (B AND C), because level 1 reads its operands at level 2, which takes the AND.
bool IsLevelOperator(int level, Tok t) {
    switch (level) {
        case 1: return t == Tok::Or || t == Tok::Xor;
        case 2: return t == Tok::And;
        case 3: return t == Tok::Eq || t == Tok::Ne || t == Tok::Gt || t == Tok::Lt || t == Tok::Ge || t == Tok::Le;
        case 4: return t == Tok::Plus || t == Tok::Minus;
        case 5: return t == Tok::Star || t == Tok::Slash;
        case 6: return t == Tok::Caret || t == Tok::Shl || t == Tok::Shr;
        default: return false;
    }
}

// Splits [b, e) at the commas outside nested pairs. `brackets` makes square
// brackets nest too (index lists); arguments split at commas inside them.
std::vector<Range> SplitAtCommas(const Program& p, Range r, bool brackets) {
    // Keeps a nesting depth so that a comma inside a pair is kept in its part. For example, "a,
    // f(b, c)" gives two parts, "a" and "f(b, c)". At least one part is always returned: an empty
    // range yields one empty part, and a trailing comma yields an empty last part.
    std::vector<Range> parts;
    int depth = 0;
    uint32_t start = r.b;
    for (uint32_t i = r.b; i < r.e; ++i) {
        Tok t = p.tokens[i].code;
        if (t == Tok::LParen || (brackets && t == Tok::LBracket)) ++depth;
        else if (t == Tok::RParen || (brackets && t == Tok::RBracket)) --depth;
        else if (t == Tok::Comma && depth == 0) {
            parts.push_back(Range{start, i});
            start = i + 1;
        }
    }
    parts.push_back(Range{start, r.e});
    return parts;
}

// Reads a literal number: digits with at most one ".". An integer below
// 2147483647 without "." stays an integer; everything else is a real.
bool ParseNumber(const std::string& text, TValue& value) {
    // Any character other than a digit or "." rejects the text at once. The empty text passes this
    // loop and is then refused by the check below.
    size_t dots = 0;
    for (char c : text) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') return false;
    }
    if (dots > 1 || text.empty() || text[0] == '.') return false;
    if (dots == 0) {
        // Long digit runs are still numbers; only their size decides the kind.
        size_t first = text.find_first_not_of('0');
        std::string digits = first == std::string::npos ? "0" : text.substr(first);
        // At most ten digits always fit in int64_t, so stoll cannot overflow here. Eleven or more
        // digits go straight to ParseReal.
        if (digits.size() <= 10) {
            int64_t v = std::stoll(digits);
            // The test is strict. "2147483646" becomes an integer, while "2147483647" and
            // "99999999999" both become reals.
            if (v < 2147483647) {
                value = TValue::Integer(static_cast<int32_t>(v));
                return true;
            }
        }
    }
    std::optional<double> r = ParseReal(text);
    if (!r) return false;
    value = TValue::Real(*r);
    return true;
}

// The operators the fast code knows.
bool IsFastOperator(Tok t) {
    // "^", SHL, SHR and the prefix NOT are missing from this list. A tree that uses them is left
    // to Eval.
    switch (t) {
        case Tok::Plus:
        case Tok::Minus:
        case Tok::Star:
        case Tok::Slash:
        case Tok::And:
        case Tok::Or:
        case Tok::Xor:
        case Tok::Eq:
        case Tok::Ne:
        case Tok::Gt:
        case Tok::Lt:
        case Tok::Ge:
        case Tok::Le:
            return true;
        default:
            return false;
    }
}

// An integer result: a real when it leaves the 32-bit range.
void SetWhole(FastValue& v, int64_t x) {
    // The result is computed in int64_t, so a sum or product of two 32-bit values cannot overflow
    // before this check. For example, 2147483647 + 1 gives the real 2147483648.0.
    if (x >= INT32_MIN && x <= INT32_MAX) {
        v.kind = ValueKind::Integer;
        v.i = x;
    } else {
        v.kind = ValueKind::Real;
        v.r = static_cast<double>(x);
    }
}

// A recursive-descent parser over [pos_, end_). It appends nodes to the tree and returns their
// indices. A node's children are always added before the node itself. Once failed_ is set, no rule
// consumes further tokens, so the error node sits where reading stopped.
class Parser {
public:
    Parser(const Program& p, Range r, const TPasCalc& calc, ExprTree& tree)
        : p_(p), pos_(r.b), end_(r.e), calc_(calc), t_(tree) {}

    // leftover marks a parse that succeeded but did not use every token. For example, "1 2" reads
    // "1" and leaves "2". Evaluate still evaluates the part that was read, then reports failure.
    void Run() {
        t_.root = Level(1);
        t_.leftover = !failed_ && pos_ < end_;
    }

private:
    // Past the end this returns Tok::None, which matches no rule, so every loop and check stops at
    // the range end.
    Tok Cur() const { return pos_ < end_ ? p_.tokens[pos_].code : Tok::None; }
    const std::string& CurText() const {
        // A static empty string lets the reference stay valid when reading past the end.
        static const std::string kNone;
        return pos_ < end_ ? p_.tokens[pos_].text : kNone;
    }
    // Returns the index of the new node. Nodes are only ever appended, so indices already handed
    // out stay valid.
    uint32_t Add(Node n) {
        t_.nodes.push_back(std::move(n));
        return static_cast<uint32_t>(t_.nodes.size() - 1);
    }
    // Setting failed_ stops the operator loops in Level and stops the reading of index lists. The
    // error node takes the place of the value that could not be read, and Eval reports its message
    // only when it reaches that node.
    uint32_t Error(std::string message, int32_t code) {
        failed_ = true;
        Node n;
        n.kind = NodeKind::Error;
        n.text = std::move(message);
        n.code = code;
        return Add(std::move(n));
    }

    // Levels 1 to 6 recurse into the next level for operands, and level 7 is the prefix. Only
    // entries at level 1 are counted, which happens once per parenthesis nesting. For example,
    // "((1))" reaches depth 3.
    uint32_t Level(int level) {
        if (level == 7) return Prefix();
        if (level == 1 && ++depth_ > kMaxExpressionDepth) return Error("Expression nested too deeply", 1);
        uint32_t left = Level(level + 1);
        // Looping here, rather than recursing on the right, makes every level left-associative.
        // For example, "8 - 3 - 2" becomes (8 - 3) - 2, which is 3.
        while (!failed_ && IsLevelOperator(level, Cur())) {
            Node n;
            n.kind = NodeKind::Binary;
            n.op = Cur();
            ++pos_;
            n.a = left;
            // The right operand is read one level up, so a tighter operator binds first. For
            // example, "A + B * C" gives A + (B * C).
            n.b = Level(level + 1);
            left = Add(std::move(n));
        }
        if (level == 1) --depth_;
        return left;
    }

    // Only one prefix operator is read; a second one is met by Primary as an
    // unknown operator. The prefix applies to the primary alone.
    uint32_t Prefix() {
        Tok t = Cur();
        if (t != Tok::Not && t != Tok::Plus && t != Tok::Minus) return Primary();
        ++pos_;
        Node n;
        n.kind = NodeKind::Unary;
        n.op = t;
        n.a = Primary();
        return Add(std::move(n));
    }

    uint32_t Primary() {
        Tok t = Cur();
        if (t == Tok::True || t == Tok::False) {
            Node n;
            n.kind = NodeKind::Const;
            n.value = TValue::Boolean(t == Tok::True);
            // The keyword's text is stored with the constant.
            n.text = t == Tok::True ? "TRUE" : "FALSE";
            ++pos_;
            return Add(std::move(n));
        }
        if (t == Tok::LParen) {
            ++pos_;
            Node n;
            n.kind = NodeKind::Paren;
            n.a = Level(1);
            // When the inner expression failed, the Paren node keeps flag false. Eval then
            // evaluates the inner part, meets its error node there, and adds nothing more.
            if (failed_) return Add(std::move(n));
            if (Cur() == Tok::RParen) {
                ++pos_;
                // The Paren node built here is dropped; the parent links straight to the inner
                // expression.
                return n.a;  // a closed pair adds nothing to evaluate
            }
            // flag records the missing ")". Eval reports it only after the inner expression has
            // been evaluated, so the inner side effects come first.
            n.flag = true;
            failed_ = true;
            return Add(std::move(n));
        }
        if (t == Tok::Literal) return Literal();
        if (t == Tok::Ident) return Name();
        // At the end of the range CurText is empty. For example, "1 +" yields the message with
        // nothing after the colon.
        return Error("Unknown or invalid operator in expression: " + CurText(), 1);
    }

    uint32_t Literal() {
        const std::string& text = CurText();
        Node n;
        n.kind = NodeKind::Const;
        if (text[0] == '\'' || text[0] == '"') {
            char last = text.back();
            // A lone quote (size 1), or a last character that is not a quote, counts as
            // unterminated.
            if (text.size() == 1 || (last != '\'' && last != '"')) return Error("Unterminated string: " + text, 6);
            // A double-quoted literal keeps its quotes: it is a key of the language table.
            n.value = TValue::String(text[0] == '"' ? text : text.substr(1, text.size() - 2));
        } else if (!ParseNumber(text, n.value)) {
            // The failure of ParseNumber covers text such as "1.2.3" or ".5".
            return Error("Invalid number: " + text, 1);
        }
        ++pos_;
        return Add(std::move(n));
    }

    // The tokens from the current "(" or "[" to its partner; pos_ ends after it.
    // False when the partner is missing (pos_ then stands at the end).
    bool Enclosed(Tok open, Tok close, Range& inner) {
        int depth = 0;
        uint32_t start = pos_ + 1;
        for (uint32_t i = pos_; i < end_; ++i) {
            Tok t = p_.tokens[i].code;
            if (t == open) {
                ++depth;
            } else if (t == close) {
                if (--depth == 0) {
                    inner = Range{start, i};
                    pos_ = i + 1;
                    return true;
                }
            }
        }
        inner = Range{start, end_};
        pos_ = end_;
        return false;
    }

    // The name is read as a call when "(" follows it or when it is a known function or routine. A
    // known name without "(" is therefore a call with no arguments and flag false. The choice
    // depends on the names known at parse time, which is why trees are cached per NamesKey.
    uint32_t Name() {
        Node n;
        n.text = CurText();
        ++pos_;
        if (Cur() == Tok::LParen || calc_.Functions().Find(n.text) || calc_.Routines().Find(n.text)) {
            n.kind = NodeKind::Call;
            if (Cur() == Tok::LParen) {
                n.flag = true;
                if (!Enclosed(Tok::LParen, Tok::RParen, n.argText)) {
                    n.argsUnclosed = true;
                    failed_ = true;
                } else if (!n.argText.Empty()) {
                    // "f()" leaves args empty instead of holding one empty argument. Arguments are
                    // split with brackets off, so a comma inside "[...]" also separates arguments.
                    n.args = SplitAtCommas(p_, n.argText, false);
                }
            }
            return Add(std::move(n));
        }
        n.kind = NodeKind::Name;
        // At most two index lists are read, such as "L[3][2]": an element, then a character of it.
        // A third "[" is left unread and makes the tree leftover.
        for (int list = 0; list < 2 && Cur() == Tok::LBracket; ++list) {
            IndexList l;
            l.closed = Enclosed(Tok::LBracket, Tok::RBracket, l.whole);
            if (l.closed) l.items = SplitAtCommas(p_, l.whole, true);
            n.lists.push_back(std::move(l));
            // An unclosed list stops reading; Enclosed has already moved pos_ to the end.
            if (!n.lists.back().closed) {
                failed_ = true;
                break;
            }
        }
        return Add(std::move(n));
    }

    const Program& p_;
    // pos_ is the next token to read, and end_ is one past the last.
    uint32_t pos_, end_;
    const TPasCalc& calc_;
    ExprTree& t_;
    bool failed_ = false;
    // Counts the open Level(1) calls and is checked against kMaxExpressionDepth.
    int depth_ = 0;
};

}  // namespace

// Only the first error is kept; later calls return at once. For example, IndexNumber's "Error in
// expression" only shows when the inner evaluation failed without a message, as with the leftover
// in "A[1 2]".
void Runner::Error(const Program& p, Range current, const std::string& message, int32_t code) {
    if (c_.errorCode_ != 0) return;
    const Token* base = p.tokens.data();
    // std::max turns a range whose end is before its start into an empty range.
    c_.SetError(message, JoinTrailingBlank(base + current.b, base + std::max(current.b, current.e)), code);
}

// Each range is parsed once per set of known names, because whether a name becomes a call depends
// on that set. The tree lives behind a unique_ptr, so its address does not change as the map
// grows. The pointers kept in TreeSlot and in fast steps rely on this.
const ExprTree& Runner::TreeFor(Program& p, Range r) {
    auto [it, inserted] = p.exprs.try_emplace(Program::ExprKey{r.Key(), c_.NamesKey()});
    if (inserted) {
        it->second = std::make_unique<ExprTree>();
        Parser(p, r, c_, *it->second).Run();
    }
    return *it->second;
}

// The tree of a statement's expression, kept in the statement while the call names stay the same.
const ExprTree& Runner::CachedTree(Program& p, Range r, TreeSlot& slot) {
    // When the names key is unchanged, the slot's pointer is reused and no map lookup is made.
    const uint64_t names = c_.NamesKey();
    if (!slot.tree || slot.names != names) {
        slot.tree = &TreeFor(p, r);
        slot.names = names;
    }
    return *slot.tree;
}

// Evaluates into the variable's value without a cached slot.
bool Runner::Evaluate(Program& p, Range r, TVar& result) { return Evaluate(p, r, result.Value, nullptr); }

bool Runner::Evaluate(Program& p, Range r, TValue& result, TreeSlot* slot) {
    // The result is reset first, so a failure leaves it Empty rather than keeping an older value.
    result.SetOrdinal(ValueKind::Empty, 0);
    if (r.Empty()) {
        Error(p, r, "Empty string - not expression", 1);
        return false;
    }
    // evalDepth_ counts nested Evaluate calls made by index and argument evaluation, and bounds
    // their recursion.
    if (c_.evalDepth_ >= kMaxExpressionDepth) {
        Error(p, r, "Expression nested too deeply", 1);
        return false;
    }
    const ExprTree& tree = slot ? CachedTree(p, r, *slot) : TreeFor(p, r);
    const bool fast = HasFastCode(p, tree);
    if (fast) {
        FastValue v;
        // When RunFast gives up, the general path below reads everything again. The fast steps
        // only read values, so nothing is done twice.
        if (RunFast(tree, c_.evalDepth_, v)) {
            StoreFast(v, result);
            return !Failed();
        }
    }
    ++c_.evalDepth_;
    Eval(p, tree, tree.root, r, result);
    --c_.evalDepth_;
    // A leftover tree fails even when no error message was set.
    return !Failed() && !tree.leftover;
}

bool Runner::CompileFast(Program& p, const ExprTree& t) {
    // Names and constants alone are read as fast by Eval.
    const NodeKind root = t.nodes[t.root].kind;
    // A leftover tree is never compiled, so Eval can report it. Only Binary, Unary or indexed Name
    // roots are compiled.
    if (t.leftover || (root != NodeKind::Binary && root != NodeKind::Unary && root != NodeKind::Name)) return false;
    if (root == NodeKind::Name && t.nodes[t.root].lists.empty()) return false;
    FastCode code;
    // t.code is set only when the whole tree compiled.
    if (!CompileFastNode(p, t, t.root, code, 0, 0)) return false;
    t.code = std::move(code);
    return true;
}

// The tree of the index of an element with one index, when FastCode can read it.
const ExprTree* Runner::IndexTree(Program& p, const Node& n) {
    if (n.lists.size() != 1 || !n.lists[0].closed || n.lists[0].items.size() != 1) return nullptr;
    const Range item = n.lists[0].items[0];
    if (item.Empty()) return nullptr;
    const ExprTree& it = TreeFor(p, item);
    return it.leftover ? nullptr : &it;
}

// Appends the steps of one node, whose value lands at stack position `height`.
bool Runner::CompileFastNode(Program& p, const ExprTree& t, uint32_t index, FastCode& code, int height, int nesting) {
    // Going deeper than the fixed stack gives up on fast code.
    if (height >= FastCode::kMaxStack) return false;
    const Node& n = t.nodes[index];
    FastStep step;
    switch (n.kind) {
        case NodeKind::Const:
            // A constant that LoadFast refuses cannot be held in a FastValue.
            if (!LoadFast(n.value, step.value)) return false;
            step.code = FastStep::Code::Const;
            break;
        case NodeKind::Name:
            step.node = &n;
            if (n.lists.empty()) {
                step.code = FastStep::Code::Var;
                break;
            }
            {
                // The index is evaluated as an expression of its own: one level deeper.
                const ExprTree* it = IndexTree(p, n);
                if (!it) return false;
                // The index counts as one more nested evaluation. RunFast adds this to the current
                // depth, just as Evaluate would count the index in the general path.
                code.nesting = std::max(code.nesting, nesting + 1);
                const Node& index = it->nodes[it->root];
                // A plain name as index is read directly by the ElementVar step and takes no stack
                // slot of its own.
                if (index.kind == NodeKind::Name && index.lists.empty()) {
                    step.code = FastStep::Code::ElementVar;
                    step.index = &index;
                    break;
                }
                // The index is compiled at the same height, and the Element step then replaces
                // that stack entry with the element.
                if (!CompileFastNode(p, *it, it->root, code, height, nesting + 1)) return false;
            }
            step.code = FastStep::Code::Element;
            break;
        case NodeKind::Unary:
            // Only unary "+" and "-" compile; NOT is left to Eval.
            if (n.op != Tok::Plus && n.op != Tok::Minus) return false;
            if (!CompileFastNode(p, t, n.a, code, height, nesting)) return false;
            step.code = n.op == Tok::Plus ? FastStep::Code::Plus : FastStep::Code::Minus;
            break;
        case NodeKind::Binary: {
            if (!IsFastOperator(n.op)) return false;
            if (!CompileFastNode(p, t, n.a, code, height, nesting)) return false;
            step.op = n.op;
            // A constant or a plain name on the right is taken by the operator step itself.
            const Node& right = t.nodes[n.b];
            const ExprTree* index =
                right.kind == NodeKind::Name && !right.lists.empty() ? IndexTree(p, right) : nullptr;
            // If the right constant is refused by LoadFast, the branch below tries to compile it
            // and fails too, so the tree falls back.
            if (right.kind == NodeKind::Const && LoadFast(right.value, step.value)) {
                step.code = FastStep::Code::BinaryConst;
            } else if (right.kind == NodeKind::Name && right.lists.empty()) {
                step.code = FastStep::Code::BinaryVar;
                step.node = &right;
            } else if (index && index->nodes[index->root].kind == NodeKind::Name &&
                       index->nodes[index->root].lists.empty()) {
                step.code = FastStep::Code::BinaryElementVar;
                step.node = &right;
                step.index = &index->nodes[index->root];
                code.nesting = std::max(code.nesting, nesting + 1);
            } else {
                // Only a right operand that needs steps of its own takes the next slot up.
                if (!CompileFastNode(p, t, n.b, code, height + 1, nesting)) return false;
                step.code = FastStep::Code::Binary;
            }
            break;
        }
        default:
            return false;
    }
    // The group selects the arithmetic instantiation: 0 to 3 for "+", "-", "*" and "/", and 4 for
    // every other operator, which goes to Logic.
    int group = 0;
    if (step.code == FastStep::Code::Binary || step.code == FastStep::Code::BinaryConst ||
        step.code == FastStep::Code::BinaryVar || step.code == FastStep::Code::BinaryElementVar)
        group = step.op == Tok::Plus    ? 0
                : step.op == Tok::Minus ? 1
                : step.op == Tok::Star  ? 2
                : step.op == Tok::Slash ? 3
                                        : 4;
    // The code and the group are folded into one value, so RunFast dispatches with a single
    // switch.
    step.dispatch = FastStep::Dispatch(step.code, group);
    code.steps.push_back(step);
    return true;
}

namespace {

// "AND", "OR" and "XOR" on integers and the comparisons on integers and
// reals, as ApplyBinary gives them; false for what those rules refuse or
// leave to the general path.
[[gnu::always_inline]] inline bool Logic(Tok op, FastValue& a, const FastValue& b) {
    // Booleans are left to ApplyBinary in the general path.
    if (a.kind == ValueKind::Boolean || b.kind == ValueKind::Boolean) return false;
    if (a.kind == ValueKind::Integer && b.kind == ValueKind::Integer) {
        switch (op) {
            case Tok::And: a.i &= b.i; return true;
            case Tok::Or: a.i |= b.i; return true;
            case Tok::Xor: a.i ^= b.i; return true;
            default:
                // A comparison of two integers yields a Boolean held as 1 or 0 in i.
                a.i = CompareValues(op, a.i, b.i) ? 1 : 0;
                a.kind = ValueKind::Boolean;
                return true;
        }
    }
    // Mixed integer and real operands allow only comparisons. AND, OR and XOR with a real fall
    // back.
    if (!IsComparison(op)) return false;
    const double x = a.kind == ValueKind::Real ? a.r : static_cast<double>(a.i);
    const double y = b.kind == ValueKind::Real ? b.r : static_cast<double>(b.i);
    // NaN comparisons are left to the general path.
    if (std::isnan(x) || std::isnan(y)) return false;
    a.kind = ValueKind::Boolean;
    a.i = CompareValues(op, x, y) ? 1 : 0;
    return true;
}

// "+", "-", "*" or "/" (group 0 to 3) on integers and reals, as
// ApplyBinary gives them; false for what those rules refuse.
template <int Group>
[[gnu::always_inline]] inline bool Arith(FastValue& a, const FastValue& b) {
    // Division never takes the integer branch, so "7 / 2" gives the real 3.5.
    if (Group != 3 && a.kind == ValueKind::Integer && b.kind == ValueKind::Integer) {
        SetWhole(a, Group == 0 ? a.i + b.i : Group == 1 ? a.i - b.i : a.i * b.i);
        return true;
    }
    if (a.kind == ValueKind::Boolean || b.kind == ValueKind::Boolean) return false;
    const double x = a.kind == ValueKind::Real ? a.r : static_cast<double>(a.i);
    const double y = b.kind == ValueKind::Real ? b.r : static_cast<double>(b.i);
    // Division by zero is left to the general path.
    if (Group == 3 && y == 0) return false;
    a.kind = ValueKind::Real;
    a.r = Group == 0 ? x + y : Group == 1 ? x - y : Group == 2 ? x * y : x / y;
    return true;
}

// The operator of group 0 to 3 ("+", "-", "*", "/") or 4 (the others).
template <int Group>
[[gnu::always_inline]] inline bool Combine(Tok op, FastValue& a, const FastValue& b) {
    // The group is a template argument, so each dispatch case compiles to its own operator with no
    // runtime test.
    if constexpr (Group < 4) {
        return Arith<Group>(a, b);
    } else {
        return Logic(op, a, b);
    }
}

// Lets the case labels in RunFast be built at compile time. A step without an operator uses group
// 0.
constexpr int Dispatch(FastStep::Code code, int group = 0) { return FastStep::Dispatch(code, group); }

}  // namespace

bool Runner::RunFast(const ExprTree& t, int depth, FastValue& out) {
    // Gives up when the nested index evaluations would pass the depth limit, so the general path
    // can report it.
    if (depth + t.code.nesting >= kMaxExpressionDepth) return false;
    FastValue stack[FastCode::kMaxStack];
    // top always points at the topmost live value. Each push increments it before the write.
    FastValue* top = stack - 1;  // the topmost value
    using Code = FastStep::Code;
    for (const FastStep& step : t.code.steps) {
        switch (step.dispatch) {
            case Dispatch(Code::Const):
                ++top;
                top->kind = step.value.kind;
                top->i = step.value.i;
                break;
            case Dispatch(Code::Var):
                // Pushes the variable's value. Failure means the name cannot be read fast.
                if (!LoadName(*step.node, *++top)) return false;
                break;
            case Dispatch(Code::Element):
                // Replaces the index on top with the element, so the stack height stays the same.
                if (!LoadElement(*step.node, *top, *top)) return false;
                break;
            case Dispatch(Code::ElementVar): {
                FastValue index;
                // The index is read into a local, and only the element is pushed.
                if (!LoadName(*step.index, index) || !LoadElement(*step.node, index, *++top)) return false;
                break;
            }
            case Dispatch(Code::Plus):
                // Unary "+" leaves a number as it is and only refuses a Boolean.
                if (top->kind == ValueKind::Boolean) return false;
                break;
            case Dispatch(Code::Minus):
                if (top->kind == ValueKind::Integer) {
                    SetWhole(*top, -top->i);
                } else if (top->kind == ValueKind::Real) {
                    top->r = -top->r;
                } else {
                    return false;
                }
                break;
// One case per operator group for a binary step whose right operand FETCH gets.
#define ZORVIK_FAST_CASE(CODE, GROUP, FETCH)                        \
    case Dispatch(CODE, GROUP): {                                   \
        FETCH;                                                      \
        if (!Combine<GROUP>(step.op, *top, right)) return false;    \
        break;                                                      \
    }
// Expands to five cases, one per group, for each binary step code.
#define ZORVIK_FAST_BINARY(CODE, FETCH)                                                       \
    ZORVIK_FAST_CASE(CODE, 0, FETCH) ZORVIK_FAST_CASE(CODE, 1, FETCH) ZORVIK_FAST_CASE(CODE, 2, FETCH) \
    ZORVIK_FAST_CASE(CODE, 3, FETCH) ZORVIK_FAST_CASE(CODE, 4, FETCH)
            // For Binary, the right operand is popped. The reference still points at the old slot,
            // which stays intact in the array while Combine reads it.
            ZORVIK_FAST_BINARY(Code::Binary, const FastValue& right = *top--)
            ZORVIK_FAST_BINARY(Code::BinaryConst, const FastValue& right = step.value)
            ZORVIK_FAST_BINARY(Code::BinaryVar, FastValue right; if (!LoadName(*step.node, right)) return false)
            ZORVIK_FAST_BINARY(Code::BinaryElementVar, FastValue index; FastValue right;
                               if (!LoadName(*step.index, index) || !LoadElement(*step.node, index, right))
                                   return false)
#undef ZORVIK_FAST_BINARY
#undef ZORVIK_FAST_CASE
            default:
                // An unknown dispatch value gives up instead of guessing.
                return false;
        }
    }
    // Field by field: a whole-struct copy would read back the separate
    // stores just made in one wider load, which stalls.
    out.kind = top->kind;
    out.i = top->i;
    return true;
}

// The general evaluator, recursing over the tree. current is the token range used in error
// messages. Every operand is evaluated left to right, and evaluation stops after the first
// failure.
void Runner::Eval(Program& p, const ExprTree& t, uint32_t index, Range current, TValue& out) {
    const Node& n = t.nodes[index];
    switch (n.kind) {
        case NodeKind::Const:
            out = n.value;
            return;
        case NodeKind::Error:
            // An error node reports its message only when it is reached, so the operands before it
            // have already run.
            Error(p, current, n.text, n.code);
            return;
        case NodeKind::Paren:
            Eval(p, t, n.a, current, out);
            // The missing ")" is reported only if the inner expression succeeded.
            if (!Failed() && n.flag) Error(p, current, "')' expected", 2);
            return;
        case NodeKind::Unary:
            Eval(p, t, n.a, current, out);
            if (Failed()) return;
            if (!ApplyUnary(n.op, out))
                Error(p, current, "Invalid operand types for \"" + std::string(TokenText(n.op)) + "\"", 5);
            return;
        case NodeKind::Binary: {
            Eval(p, t, n.a, current, out);
            if (Failed()) return;
            TValue scratch;
            // EvalRef avoids copying a constant or a variable that is already stored.
            const TValue* right = EvalRef(p, t, n.b, current, scratch);
            if (Failed()) return;
            // Two integers: the commonest case of all, done here.
            if (out.Kind() == ValueKind::Integer && right->Kind() == ValueKind::Integer) {
                const int64_t a = out.IntBits(), b = right->IntBits();
                int64_t r = 0;
                switch (n.op) {
                    case Tok::Plus: r = a + b; break;
                    case Tok::Minus: r = a - b; break;
                    case Tok::Star: r = a * b; break;
                    case Tok::And: r = a & b; break;
                    // Any other operator gets INT64_MIN, which is outside the 32-bit range, so it
                    // falls through to ApplyBinary. The same holds for results that overflow:
                    // 100000 * 100000 = 1e10 also goes there.
                    default: r = INT64_MIN; break;
                }
                if (r >= INT32_MIN && r <= INT32_MAX) {
                    out.SetInteger(static_cast<int32_t>(r));
                    return;
                }
            }
            if (!ApplyBinary(n.op, out, *right, c_.host_))
                Error(p, current, "Invalid operand types for \"" + std::string(TokenText(n.op)) + "\"", 5);
            return;
        }
        case NodeKind::Name:
            // A plain name that PlainValue finds is copied directly. Otherwise EvalName handles
            // paths, arrays and errors.
            if (n.lists.empty())
                if (const TValue* v = PlainValue(n)) {
                    out = *v;
                    return;
                }
            EvalName(p, n, current, out);
            return;
        case NodeKind::Call:
            EvalCall(p, n, current, out);
            return;
    }
}

// The value of a node without copying it where it already exists: a constant,
// or a plain variable. Everything else is evaluated into `scratch`.
const TValue* Runner::EvalRef(Program& p, const ExprTree& t, uint32_t index, Range current, TValue& scratch) {
    // Returns a pointer to the constant or the variable's value when one exists; otherwise the
    // value is evaluated into scratch.
    const Node& n = t.nodes[index];
    if (n.kind == NodeKind::Const) return &n.value;
    if (n.kind == NodeKind::Name && n.lists.empty())
        if (const TValue* v = PlainValue(n)) return v;
    Eval(p, t, index, current, scratch);
    return &scratch;
}

// Records the variable list's version, whether a variable was found and whether an array of that
// name exists. EvalName uses these to skip lookups while the version is unchanged. A name that is
// also an array returns nullptr, so the general path reports the clash.
TValue* Runner::FindPlainValue(const Node& n) {
    TVarList& vars = c_.vars_;
    n.version = vars.Version();
    n.found = false;
    n.array = vars.ArrayExists(n.text) ? 1 : 0;
    if (n.array) return nullptr;
    TVar* var = vars.FindHinted(n.text, n.hint);
    if (!var) return nullptr;
    n.found = true;
    return &var->Value;
}

bool Runner::LoadOtherName(const Node& n, FastValue& out) {
    if (const TValue* v = PlainValue(n)) return LoadFast(*v, out);
    // No variable; with an array of the name, the general path reports it.
    // A path is read as the general path reads it, with the same memo; if
    // this evaluation gives up after all, it is read again there (reading
    // changes nothing). A path that gave no number is left to the general path.
    if (n.array || !n.pathNumeric || !c_.host_) return false;
    TValue value;
    if (!c_.host_->ReadPathMemo(n.text, c_.vars_, value, n.memo)) return false;
    if (LoadFast(value, out)) return true;
    n.pathNumeric = false;
    return false;
}

bool Runner::IndexNumber(Program& p, const IndexList& list, size_t i, Range current, int32_t& out) {
    const Token* base = p.tokens.data();
    // itemTrees is sized on first use, giving each index item its own cached tree slot.
    if (list.itemTrees.size() != list.items.size()) list.itemTrees.resize(list.items.size());
    Range item = list.items[i];
    TValue v;
    // A failure with no message, such as a leftover in "A[1 2]", is reported here with the item's
    // text.
    if (!Evaluate(p, item, v, &list.itemTrees[i])) {
        Error(p, current, "Error in expression: " + JoinWithBlanks(base + item.b, base + item.e), 1);
        return false;
    }
    // An integer is taken as it is. Any other kind goes through ToInt32, and a refusal there
    // becomes "Invalid index".
    std::optional<int32_t> n = v.Kind() == ValueKind::Integer ? std::optional<int32_t>(static_cast<int32_t>(v.IntBits()))
                                                                : v.ToInt32();
    if (!n) {
        Error(p, current, "Invalid index: " + JoinWithBlanks(base + item.b, base + item.e), 5);
        return false;
    }
    out = *n;
    return true;
}

namespace {

// Sixteen characters hold any int32_t, the longest being "-2147483648" at 11.
void AppendNumber(std::string& out, int32_t n) {
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, end);
}

}  // namespace

// Builds the index text from the evaluated numbers joined by ",". For example, A[1, 1+1] gives
// "1,2".
bool Runner::IndexText(Program& p, const IndexList& list, Range current, std::string& out) {
    if (!list.closed) {
        Error(p, current, "] expected", 21);
        return false;
    }
    out.clear();
    for (size_t i = 0; i < list.items.size(); ++i) {
        int32_t n = 0;
        if (!IndexNumber(p, list, i, current, n)) return false;
        if (i) out += ',';
        AppendNumber(out, n);
    }
    return true;
}

// Script variables are tried first, then the host path. The path is read with the memo when one is
// given.
bool Runner::ReadName(std::string_view name, TValue& out, uint32_t& hint, std::unique_ptr<ScriptPathMemo>* memo) {
    if (const TVar* var = c_.vars_.FindHinted(name, hint)) {
        out = var->Value;
        return true;
    }
    if (!c_.host_) return false;
    return memo ? c_.host_->ReadPathMemo(name, c_.vars_, out, *memo) : c_.host_->ReadPath(name, c_.vars_, out);
}

// A character of a string: one integer index from 1 to the length.
static bool CharAt(const std::string& text, const std::string& index, std::string& message, int32_t& code,
                   size_t& at) {
    // A comma means more than one index, which a character of a string cannot take.
    if (index.find(',') != std::string::npos) {
        message = "Invalid string index";
        code = 19;
        return false;
    }
    // The index text comes from AppendNumber, so it is a plain decimal number. For example, index
    // "2" of "ABC" gives at = 1, which is "B", while "4" is out of range.
    int64_t i = std::stoll(index);
    if (i < 1 || static_cast<uint64_t>(i) > text.size()) {
        message = "String index out of range: " + index;
        code = 19;
        return false;
    }
    at = static_cast<size_t>(i - 1);
    return true;
}

void Runner::EvalName(Program& p, const Node& n, Range current, TValue& out) {
    if (n.lists.empty()) {
        // A plain name: the common case, read without building strings.
        if (n.version == c_.vars_.Version() && !n.found && !n.array) {
            // Known to be no variable (nor array) of the script: a path.
            if (!c_.host_ || !c_.host_->ReadPathMemo(n.text, c_.vars_, out, n.memo))
                Error(p, current, "Variable not found: " + n.text, 3);
            return;
        }
        // The array check comes before ReadName, so a name that exists only as an array is
        // reported as a clash, not read.
        if (c_.vars_.ArrayExists(n.text)) {
            Error(p, current, "Array with same name exist : " + n.text, 24);
            return;
        }
        if (!ReadName(n.text, out, n.hint, &n.memo)) Error(p, current, "Variable not found: " + n.text, 3);
        return;
    }
    std::string first, second;
    if (n.lists.size() == 1 && n.lists[0].closed && n.lists[0].items.size() == 1) {
        // One index: an existing element is found by its number, without its name.
        int32_t index = 0;
        // The single index is evaluated once. An existing element found by number returns without
        // building its name.
        if (!IndexNumber(p, n.lists[0], 0, current, index)) return;
        if (const TVar* var = ElementByNumber(n, index)) {
            out = var->Value;
            return;
        }
        AppendNumber(first, index);
    } else if (!IndexText(p, n.lists[0], current, first)) {
        return;
    }
    if (n.lists.size() > 1 && !IndexText(p, n.lists[1], current, second)) return;

    std::string name = n.text;
    const std::string* charIndex = nullptr;
    // With one list and a plain variable of that name, the index selects a character. For example,
    // S[2] with S = "ABC" gives "B".
    if (n.lists.size() == 1 && c_.vars_.Exists(name)) {
        charIndex = &first;
    } else if (!n.lists.empty()) {
        if (c_.vars_.Exists(name)) {
            Error(p, current, "Variable with same name exist : " + name, 24);
            return;
        }
        // The element's name is built, such as "L[3]". A second list then selects a character of
        // that element, so L[3][2] with L[3] = "XYZ" gives "Y".
        name += "[" + first + "]";
        if (n.lists.size() > 1) charIndex = &second;
    } else if (c_.vars_.ArrayExists(name)) {
        Error(p, current, "Array with same name exist : " + name, 24);
        return;
    }
    // No memo is passed, so the built element name is read afresh each time.
    if (!ReadName(name, out, n.hint)) {
        Error(p, current, "Variable not found: " + name, 3);
        return;
    }
    if (!charIndex) return;
    // A character index needs a string value.
    if (!out.IsString()) {
        Error(p, current, "Invalid variable type: " + name, 5);
        return;
    }
    std::string message;
    int32_t code = 0;
    size_t at = 0;
    if (!CharAt(out.Text(), *charIndex, message, code, at)) {
        Error(p, current, message, code);
        return;
    }
    out = TValue::String(std::string(1, out.Text()[at]));
}

void Runner::EvalCall(Program& p, const Node& n, Range current, TValue& out) {
    const Token* base = p.tokens.data();
    // An unclosed argument list is reported only when the call is evaluated.
    if (n.argsUnclosed) {
        Error(p, current, "Invalid function params: " + JoinWithBlanks(base + n.argText.b, base + n.argText.e), 1);
        return;
    }
    // A routine of the name takes precedence over a function. It is run on a copy of its entry.
    if (const TProcedure* proc = c_.procs_.Find(n.text)) {
        TProcedure copy = *proc;
        TVar result;
        CallRoutine(p, copy, n.args, current, result);
        out = std::move(result.Value);
        return;
    }
    // The function lookup is cached on the node per function-list version. Argument names are
    // worked out once: an argument whose text, joined without blanks, is a valid name may later be
    // passed by reference.
    if (n.funcsVersion != c_.funcs_.Version()) {
        const TFunc* func = c_.funcs_.Find(n.text);
        n.callback = func ? func->Callback : nullptr;
        n.funcsVersion = c_.funcs_.Version();
        // Version 0 forces a new lookup next time, so a function added later is found.
        if (!func) n.funcsVersion = 0;  // looked up again, as before
        if (func && n.argNames.size() != n.args.size()) {
            n.argTrees.resize(n.args.size());
            n.argNames.resize(n.args.size());
            for (size_t i = 0; i < n.args.size(); ++i) {
                std::string tight = JoinTight(base + n.args[i].b, base + n.args[i].e);
                if (IsValidName(tight)) n.argNames[i] = std::move(tight);
            }
        }
        if (!func) {
            Error(p, current, "Unknown function: " + n.text, 8);
            return;
        }
    }
    TCalcFunction callback = n.callback;
    TVarList args;
    args.Reserve(n.args.size());
    // Positions of the arguments passed by reference, and their variables' names.
    constexpr size_t kInline = 8;
    const std::string* refsInline[kInline] = {};
    std::vector<const std::string*> refsMore;
    if (n.args.size() > kInline) refsMore.assign(n.args.size(), nullptr);
    const std::string** refs = n.args.size() > kInline ? refsMore.data() : refsInline;
    for (size_t i = 0; i < n.args.size(); ++i) {
        Range a = n.args[i];
        TValue v;
        // Each argument has its own cached tree slot, sized when the function was first found.
        if (!Evaluate(p, a, v, &n.argTrees[i])) {
            Error(p, current, "Invalid expression in function params: " + JoinWithBlanks(base + a.b, base + a.e), 7);
            return;
        }
        // An argument written as the bare name of an existing variable is passed by reference.
        const std::string& tight = n.argNames[i];
        // Passing by reference is decided on every call, by whether a variable of that name exists
        // at that moment.
        bool byRef = !tight.empty() && c_.vars_.Exists(tight);
        if (byRef) refs[i] = &tight;
        // The argument's name, "VAR" or "VALUE", tells the callback how it was passed.
        args.Append(TVar{byRef ? "VAR" : "VALUE", std::move(v)});
    }
    TVar result;
    result.Name = n.text;
    bool ok = false;
    std::string failure;
    // An exception from the callback becomes an ordinary failure, with its what() text added to
    // the message.
    try {
        ok = callback(c_, args, result);
    } catch (const std::exception& e) {
        ok = false;
        failure = std::string(" : ") + e.what();
    }
    if (!ok) {
        Error(p, current, "Invalid parameters, function " + n.text + failure, 7);
        return;
    }
    // Only after a successful call are the reference arguments copied back. For example, f(X) with
    // an existing X sets X to whatever the callback left in args[0].
    for (size_t i = 0; i < n.args.size(); ++i)
        if (refs[i]) c_.vars_.SetVarValue(*refs[i], args[i].Value);
    out = std::move(result.Value);
}

}  // namespace zorvik::calc_detail
