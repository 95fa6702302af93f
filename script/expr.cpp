// Expressions: a token range is parsed once into a tree (parse errors become
// error nodes at the place where reading would have met them, so values,
// side effects and messages come in the same order as reading token by
// token), then evaluated as often as the script runs.
#include <charconv>
#include <exception>

#include "base/numbers.h"
#include "script/calc_internal.h"
#include "script/names.h"

namespace zorvik::calc_detail {

namespace {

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
        if (digits.size() <= 10) {
            int64_t v = std::stoll(digits);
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

class Parser {
public:
    Parser(const Program& p, Range r, const TPasCalc& calc, ExprTree& tree)
        : p_(p), pos_(r.b), end_(r.e), calc_(calc), t_(tree) {}

    void Run() {
        t_.root = Level(1);
        t_.leftover = !failed_ && pos_ < end_;
    }

private:
    Tok Cur() const { return pos_ < end_ ? p_.tokens[pos_].code : Tok::None; }
    const std::string& CurText() const {
        static const std::string kNone;
        return pos_ < end_ ? p_.tokens[pos_].text : kNone;
    }
    uint32_t Add(Node n) {
        t_.nodes.push_back(std::move(n));
        return static_cast<uint32_t>(t_.nodes.size() - 1);
    }
    uint32_t Error(std::string message, int32_t code) {
        failed_ = true;
        Node n;
        n.kind = NodeKind::Error;
        n.text = std::move(message);
        n.code = code;
        return Add(std::move(n));
    }

    uint32_t Level(int level) {
        if (level == 7) return Prefix();
        if (level == 1 && ++depth_ > kMaxExpressionDepth) return Error("Expression nested too deeply", 1);
        uint32_t left = Level(level + 1);
        while (!failed_ && IsLevelOperator(level, Cur())) {
            Node n;
            n.kind = NodeKind::Binary;
            n.op = Cur();
            ++pos_;
            n.a = left;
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
            n.text = t == Tok::True ? "TRUE" : "FALSE";
            ++pos_;
            return Add(std::move(n));
        }
        if (t == Tok::LParen) {
            ++pos_;
            Node n;
            n.kind = NodeKind::Paren;
            n.a = Level(1);
            if (failed_) return Add(std::move(n));
            if (Cur() == Tok::RParen) {
                ++pos_;
                return n.a;  // a closed pair adds nothing to evaluate
            }
            n.flag = true;
            failed_ = true;
            return Add(std::move(n));
        }
        if (t == Tok::Literal) return Literal();
        if (t == Tok::Ident) return Name();
        return Error("Unknown or invalid operator in expression: " + CurText(), 1);
    }

    uint32_t Literal() {
        const std::string& text = CurText();
        Node n;
        n.kind = NodeKind::Const;
        if (text[0] == '\'' || text[0] == '"') {
            char last = text.back();
            if (text.size() == 1 || (last != '\'' && last != '"')) return Error("Unterminated string: " + text, 6);
            // A double-quoted literal keeps its quotes: it is a key of the language table.
            n.value = TValue::String(text[0] == '"' ? text : text.substr(1, text.size() - 2));
        } else if (!ParseNumber(text, n.value)) {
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
                    n.args = SplitAtCommas(p_, n.argText, false);
                }
            }
            return Add(std::move(n));
        }
        n.kind = NodeKind::Name;
        for (int list = 0; list < 2 && Cur() == Tok::LBracket; ++list) {
            IndexList l;
            l.closed = Enclosed(Tok::LBracket, Tok::RBracket, l.whole);
            if (l.closed) l.items = SplitAtCommas(p_, l.whole, true);
            n.lists.push_back(std::move(l));
            if (!n.lists.back().closed) {
                failed_ = true;
                break;
            }
        }
        return Add(std::move(n));
    }

    const Program& p_;
    uint32_t pos_, end_;
    const TPasCalc& calc_;
    ExprTree& t_;
    bool failed_ = false;
    int depth_ = 0;
};

}  // namespace

void Runner::Error(const Program& p, Range current, const std::string& message, int32_t code) {
    if (c_.errorCode_ != 0) return;
    const Token* base = p.tokens.data();
    c_.SetError(message, JoinTrailingBlank(base + current.b, base + std::max(current.b, current.e)), code);
}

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
    const uint64_t names = c_.NamesKey();
    if (!slot.tree || slot.names != names) {
        slot.tree = &TreeFor(p, r);
        slot.names = names;
    }
    return *slot.tree;
}

bool Runner::Evaluate(Program& p, Range r, TVar& result) { return Evaluate(p, r, result.Value, nullptr); }

bool Runner::Evaluate(Program& p, Range r, TValue& result, TreeSlot* slot) {
    result.SetOrdinal(ValueKind::Empty, 0);
    if (r.Empty()) {
        Error(p, r, "Empty string - not expression", 1);
        return false;
    }
    if (c_.evalDepth_ >= kMaxExpressionDepth) {
        Error(p, r, "Expression nested too deeply", 1);
        return false;
    }
    ++c_.evalDepth_;
    const ExprTree& tree = slot ? CachedTree(p, r, *slot) : TreeFor(p, r);
    Eval(p, tree, tree.root, r, result);
    --c_.evalDepth_;
    return !Failed() && !tree.leftover;
}

void Runner::Eval(Program& p, const ExprTree& t, uint32_t index, Range current, TValue& out) {
    const Node& n = t.nodes[index];
    switch (n.kind) {
        case NodeKind::Const:
            out = n.value;
            return;
        case NodeKind::Error:
            Error(p, current, n.text, n.code);
            return;
        case NodeKind::Paren:
            Eval(p, t, n.a, current, out);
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
            if (n.lists.empty() && !c_.vars_.ArrayExists(n.text))
                if (const TVar* var = c_.vars_.FindHinted(n.text, n.hint)) {
                    out = var->Value;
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
    const Node& n = t.nodes[index];
    if (n.kind == NodeKind::Const) return &n.value;
    if (n.kind == NodeKind::Name && n.lists.empty() && !c_.vars_.ArrayExists(n.text))
        if (const TVar* var = c_.vars_.FindHinted(n.text, n.hint)) return &var->Value;
    Eval(p, t, index, current, scratch);
    return &scratch;
}

bool Runner::IndexText(Program& p, const IndexList& list, Range current, std::string& out) {
    if (!list.closed) {
        Error(p, current, "] expected", 21);
        return false;
    }
    out.clear();
    const Token* base = p.tokens.data();
    if (list.itemTrees.size() != list.items.size()) list.itemTrees.resize(list.items.size());
    for (size_t i = 0; i < list.items.size(); ++i) {
        Range item = list.items[i];
        TValue v;
        if (!Evaluate(p, item, v, &list.itemTrees[i])) {
            Error(p, current, "Error in expression: " + JoinWithBlanks(base + item.b, base + item.e), 1);
            return false;
        }
        std::optional<int32_t> n = v.Kind() == ValueKind::Integer ? std::optional<int32_t>(static_cast<int32_t>(v.IntBits()))
                                                                    : v.ToInt32();
        if (!n) {
            Error(p, current, "Invalid index: " + JoinWithBlanks(base + item.b, base + item.e), 5);
            return false;
        }
        if (i) out += ',';
        char digits[16];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *n);
        out.append(digits, end);
    }
    return true;
}

bool Runner::ReadName(std::string_view name, TValue& out, uint32_t& hint) {
    if (const TVar* var = c_.vars_.FindHinted(name, hint)) {
        out = var->Value;
        return true;
    }
    return c_.host_ && c_.host_->ReadPath(name, c_.vars_, out);
}

// A character of a string: one integer index from 1 to the length.
static bool CharAt(const std::string& text, const std::string& index, std::string& message, int32_t& code,
                   size_t& at) {
    if (index.find(',') != std::string::npos) {
        message = "Invalid string index";
        code = 19;
        return false;
    }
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
        if (c_.vars_.ArrayExists(n.text)) {
            Error(p, current, "Array with same name exist : " + n.text, 24);
            return;
        }
        if (!ReadName(n.text, out, n.hint)) Error(p, current, "Variable not found: " + n.text, 3);
        return;
    }
    std::string first, second;
    if (!n.lists.empty() && !IndexText(p, n.lists[0], current, first)) return;
    if (n.lists.size() > 1 && !IndexText(p, n.lists[1], current, second)) return;

    std::string name = n.text;
    const std::string* charIndex = nullptr;
    if (n.lists.size() == 1 && c_.vars_.Exists(name)) {
        charIndex = &first;
    } else if (!n.lists.empty()) {
        if (c_.vars_.Exists(name)) {
            Error(p, current, "Variable with same name exist : " + name, 24);
            return;
        }
        name += "[" + first + "]";
        if (n.lists.size() > 1) charIndex = &second;
    } else if (c_.vars_.ArrayExists(name)) {
        Error(p, current, "Array with same name exist : " + name, 24);
        return;
    }
    if (!ReadName(name, out, n.hint)) {
        Error(p, current, "Variable not found: " + name, 3);
        return;
    }
    if (!charIndex) return;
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
    if (n.argsUnclosed) {
        Error(p, current, "Invalid function params: " + JoinWithBlanks(base + n.argText.b, base + n.argText.e), 1);
        return;
    }
    if (const TProcedure* proc = c_.procs_.Find(n.text)) {
        TProcedure copy = *proc;
        TVar result;
        CallRoutine(p, copy, n.args, current, result);
        out = std::move(result.Value);
        return;
    }
    const TFunc* func = c_.funcs_.Find(n.text);
    if (!func) {
        Error(p, current, "Unknown function: " + n.text, 8);
        return;
    }
    TCalcFunction callback = func->Callback;
    TVarList args;
    std::vector<std::string> refs(n.args.size());
    for (size_t i = 0; i < n.args.size(); ++i) {
        Range a = n.args[i];
        TVar v;
        if (!Evaluate(p, a, v)) {
            Error(p, current, "Invalid expression in function params: " + JoinWithBlanks(base + a.b, base + a.e), 7);
            return;
        }
        // An argument written as the bare name of an existing variable is passed by reference.
        std::string tight = JoinTight(base + a.b, base + a.e);
        bool byRef = IsValidName(tight) && c_.vars_.Exists(tight);
        if (byRef) refs[i] = tight;
        args.Append(TVar{byRef ? "VAR" : "VALUE", std::move(v.Value)});
    }
    TVar result;
    result.Name = n.text;
    bool ok = false;
    std::string failure;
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
    for (size_t i = 0; i < refs.size(); ++i)
        if (!refs[i].empty()) c_.vars_.SetVarValue(refs[i], args[i].Value);
    out = std::move(result.Value);
}

}  // namespace zorvik::calc_detail
