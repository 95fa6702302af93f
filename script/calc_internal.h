// Internals of TPasCalc shared by its source files: the decoded form of a
// prepared text and the parsed forms cached with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/calc.h"
#include "script/tokens.h"

namespace zorvik::calc_detail {

// A run of tokens of one program: [b, e).
struct Range {
    uint32_t b = 0;
    uint32_t e = 0;
    bool Empty() const { return b >= e; }
    uint64_t Key() const { return (static_cast<uint64_t>(b) << 32) | e; }
};

// --- expressions ------------------------------------------------------------------

enum class NodeKind : uint8_t { Const, Name, Call, Unary, Binary, Paren, Error };

struct ExprTree;

// Where a parsed tree of an expression is kept by whoever evaluates it often.
struct TreeSlot {
    const ExprTree* tree = nullptr;
    uint64_t names = 0;
};

// One "[" ... "]" after a name: its items, split at the commas outside brackets.
struct IndexList {
    bool closed = true;
    Range whole;
    std::vector<Range> items;
    mutable std::vector<TreeSlot> itemTrees;  // one per item, filled as they are evaluated
};

struct Node {
    NodeKind kind = NodeKind::Const;
    Tok op = Tok::None;      // Unary, Binary
    uint32_t a = 0, b = 0;   // children: Unary/Paren a; Binary a, b
    bool flag = false;       // Paren: ")" missing; Call: written with "("
    TValue value;            // Const
    std::string text;        // Name/Call: the name; Error: the message
    int32_t code = 0;        // Error
    std::vector<IndexList> lists;  // Name: up to two index lists
    mutable uint32_t hint = 0;     // Name: where the variable was found last
    // Name: what the variable list said at `version` (0: nothing known yet).
    // Without index lists: `found` tells that the name is a variable, at
    // `hint`, and no array of that name exists; else `array` is 1 when an
    // array of that name exists. With one index list: `found` tells that a
    // variable of the bare name exists; `array` is the array's id.
    mutable uint64_t version = 0;
    mutable bool found = false;
    mutable uint32_t array = 0;
    mutable std::unique_ptr<ScriptPathMemo> memo;  // Name: the host's notes on reading it as a path
    mutable bool pathNumeric = true;  // Name: not known to read a path whose value is no number
    std::vector<Range> args;       // Call: argument texts
    // Call: per argument, its tree and its text joined without blanks when
    // that is a valid name (else ""); filled at the first call.
    mutable std::vector<TreeSlot> argTrees;
    mutable std::vector<std::string> argNames;
    // Call: the library function found at the functions' version `funcsVersion`.
    mutable TCalcFunction callback = nullptr;
    mutable uint64_t funcsVersion = 0;
    Range argText;                 // Call: the text between the parentheses
    bool argsUnclosed = false;     // Call: the ")" is missing
};

// A value worked out without building a TValue: an Integer, a Real or a Boolean.
// Left uninitialised by default: stacks of them are made for every evaluation.
struct FastValue {
    ValueKind kind;
    union {
        int64_t i;  // Integer; Boolean: 1 or 0
        double r;   // Real
    };
};

// The six comparison operators, and what they give for two numbers or strings.
inline bool IsComparison(Tok op) {
    return op == Tok::Eq || op == Tok::Ne || op == Tok::Gt || op == Tok::Lt || op == Tok::Ge || op == Tok::Le;
}

template <class T>
bool CompareValues(Tok op, const T& a, const T& b) {
    switch (op) {
        case Tok::Eq: return a == b;
        case Tok::Ne: return a != b;
        case Tok::Gt: return a > b;
        case Tok::Lt: return a < b;
        case Tok::Ge: return a >= b;
        default: return a <= b;
    }
}

inline bool LoadFast(const TValue& v, FastValue& out) {
    switch (v.Kind()) {
        case ValueKind::Integer:
            out.kind = ValueKind::Integer;
            out.i = v.IntBits();
            return true;
        case ValueKind::Real:
            out.kind = ValueKind::Real;
            out.r = v.RealBits();
            return true;
        default:
            return false;
    }
}

inline void StoreFast(const FastValue& v, TValue& out) {
    switch (v.kind) {
        case ValueKind::Integer: out.SetInteger(static_cast<int32_t>(v.i)); return;
        case ValueKind::Real: out.SetReal(v.r); return;
        default: out.SetBoolean(v.i != 0); return;
    }
}

// A numeric expression as a list of steps on a stack of FastValues: numbers,
// plain names, array elements with one index and the operators over them. Running it has no
// side effects and records no error; it gives up on anything unusual.
struct FastStep {
    // BinaryConst and BinaryVar: an operator whose right operand is the
    // step's constant or variable rather than the top of the stack.
    // ElementVar and BinaryElementVar: an element whose index is a plain name.
    enum class Code : uint8_t {
        Const, Var, Element, ElementVar, Plus, Minus, Binary, BinaryConst, BinaryVar, BinaryElementVar
    };
    Code code = Code::Const;
    // What RunFast switches on: the code times 8 plus, for the Binary codes,
    // 0 to 3 for "+", "-", "*" or "/" and 4 for the other operators.
    uint8_t dispatch = 0;
    static constexpr uint8_t Dispatch(Code code, int group) {
        return static_cast<uint8_t>(static_cast<int>(code) * 8 + group);
    }
    Tok op = Tok::None;           // Binary...
    const Node* node = nullptr;   // Var, BinaryVar, Element... (Element: the index is on the stack)
    const Node* index = nullptr;  // ElementVar, BinaryElementVar: the index's name
    FastValue value{};            // Const, BinaryConst
};

struct FastCode {
    static constexpr int kMaxStack = 16;
    std::vector<FastStep> steps;
    int nesting = 0;  // index lists inside index lists: the evaluation depth they would take
};

struct ExprTree {
    std::vector<Node> nodes;
    uint32_t root = 0;
    bool leftover = false;  // tokens remain after the expression
    // The whole expression as FastCode, made when it is first evaluated.
    mutable int8_t codeState = -1;  // -1: not tried yet, 0: none, 1: `code` holds it
    mutable FastCode code;
};

// --- statements --------------------------------------------------------------------

struct StmtEntry {
    Range range;  // the statement without its label
    // Parsed parts, filled when the statement first runs.
    mutable TreeSlot expr;
    mutable uint32_t targetHint = 0;
    mutable int8_t validTarget = -1;   // whether the first token is a valid name (-1: not checked yet)
    mutable bool listsParsed = false;  // an assignment's index lists
    mutable uint64_t targetVersion = 0;  // the variable list's version when the target was found at targetHint
    mutable std::vector<IndexList> lists;
    mutable uint32_t afterLists = 0;
    mutable uint64_t listsVersion = 0;   // one-index element targets: what was known at this version
    mutable bool bareExists = false;     // a variable of the bare name exists
    mutable uint32_t targetArray = 0;    // the array's id
    std::string label;
    bool hasLabel = false;
    int32_t errorCode = 0;  // an error ExtractStatement found
    std::string errorMessage;
    Range errorRange;
};

struct Block {
    std::vector<StmtEntry> stmts;
};

// A decoded prepared text with everything parsed from it so far.
struct Program {
    std::vector<Token> tokens;
    Range All() const { return Range{0, static_cast<uint32_t>(tokens.size())}; }
    // Expression trees by range and by the call names they were parsed with
    // (which names are calls decides how a name is read).
    struct ExprKey {
        uint64_t range;
        uint64_t names;
        bool operator==(const ExprKey&) const = default;
    };
    struct ExprKeyHash {
        size_t operator()(const ExprKey& k) const { return std::hash<uint64_t>{}(k.range * 0x9E3779B97F4A7C15ull ^ k.names); }
    };
    std::unordered_map<ExprKey, std::unique_ptr<ExprTree>, ExprKeyHash> exprs;
    std::unordered_map<uint64_t, std::unique_ptr<Block>> blocks;
};

// ExtractStatement: the next statement from `pos` up to a stop word at nesting
// level 0 (the stop word is consumed). Leading ";" are skipped. `pos` moves past it.
struct Extracted {
    Range range;
    bool found = false;
    bool endStops = false;  // set by the caller through the parameter below
    Tok stoppedBy = Tok::None;
    int32_t errorCode = 0;
    std::string errorMessage;
};
Extracted ExtractStatement(const Program& p, uint32_t& pos, uint32_t end, Tok stop1, Tok stop2 = Tok::None,
                           bool endStops = false);

// The operator rules. Both operands may be replaced by their text when they
// are double-quoted text keys. False when the operands cannot be combined.
bool ApplyBinary(Tok op, TValue& left, const TValue& right, ScriptHost* host);
bool ApplyUnary(Tok op, TValue& value);
// Truth value of a condition.
bool ToCondition(const TValue& v, bool& out);

class Runner {
public:
    explicit Runner(TPasCalc& calc) : c_(calc) {}

    // Evaluate over a token range of a program; the range is the current text.
    bool Evaluate(Program& p, Range r, TVar& result);
    bool Evaluate(Program& p, Range r, TValue& result, TreeSlot* slot);
    void ExecuteBlock(Program& p, Range r);
    void ExecuteBlock(Program& p, Range r, const Block& block);
    // Calls a routine of the routine table with the argument texts.
    bool CallRoutine(Program& p, const TProcedure& proc, const std::vector<Range>& args, Range current,
                     TVar& result);

    bool Failed() const { return c_.errorCode_ != 0; }
    void Error(const Program& p, Range current, const std::string& message, int32_t code);

private:
    const ExprTree& TreeFor(Program& p, Range r);
    const ExprTree& CachedTree(Program& p, Range r, TreeSlot& slot);
    void Eval(Program& p, const ExprTree& t, uint32_t node, Range current, TValue& out);
    void EvalName(Program& p, const Node& n, Range current, TValue& out);
    const TValue* EvalRef(Program& p, const ExprTree& t, uint32_t index, Range current, TValue& scratch);
    void EvalCall(Program& p, const Node& n, Range current, TValue& out);
    // Evaluates an index list to "1,2"; false after an error.
    bool IndexText(Program& p, const IndexList& list, Range current, std::string& out);
    bool ReadName(std::string_view name, TValue& out, uint32_t& hint, std::unique_ptr<ScriptPathMemo>* memo = nullptr);
    // The variable a name without index lists reads, when it is one and no
    // array of that name exists; null otherwise.
    TValue* PlainValue(const Node& n) {
        TVarList& vars = c_.vars_;
        if (n.version == vars.Version()) return n.found ? &vars.ValueAt(n.hint) : nullptr;
        return FindPlainValue(n);
    }
    TValue* FindPlainValue(const Node& n);
    // A plain name as the fast code takes it: a variable, else what the host
    // reads for it as a path (when that gave a number so far); false to give up.
    [[gnu::always_inline]] bool LoadName(const Node& n, FastValue& out) {
        TVarList& vars = c_.vars_;
        if (n.version == vars.Version() && n.found) return LoadFast(vars.ValueAt(n.hint), out);
        return LoadOtherName(n, out);
    }
    bool LoadOtherName(const Node& n, FastValue& out);
    // An element with one index as the fast code takes it (as EvalName reads it).
    [[gnu::always_inline]] bool LoadElement(const Node& n, const FastValue& index, FastValue& out) {
        if (index.kind != ValueKind::Integer) return false;
        const TVar* var = ElementByNumber(n, static_cast<int32_t>(index.i));
        return var && LoadFast(var->Value, out);
    }
    // The existing element of a name with one index, found by its number;
    // null when there is none or a variable of the bare name exists.
    [[gnu::always_inline]] const TVar* ElementByNumber(const Node& n, int32_t index) {
        TVarList& vars = c_.vars_;
        if (n.version != vars.Version()) {
            n.version = vars.Version();
            n.found = vars.Exists(n.text);
            n.array = vars.ArrayId(n.text);
        }
        return n.found ? nullptr : vars.FindElement(n.array, index, n.hint);
    }
    // Makes t.code once; true when the tree has one.
    bool HasFastCode(Program& p, const ExprTree& t) {
        if (t.codeState < 0) t.codeState = CompileFast(p, t) ? 1 : 0;
        return t.codeState > 0;
    }
    bool CompileFast(Program& p, const ExprTree& t);
    const ExprTree* IndexTree(Program& p, const Node& n);
    bool CompileFastNode(Program& p, const ExprTree& t, uint32_t index, FastCode& code, int height, int nesting);
    // Runs t.code for an Evaluate entered at evaluation depth `depth`, when
    // that depth leaves room for its index lists; false to evaluate generally.
    bool RunFast(const ExprTree& t, int depth, FastValue& out);
    // The one integer of a single-item index list, with IndexText's errors.
    bool IndexNumber(Program& p, const IndexList& list, size_t item, Range current, int32_t& out);

    void ExecuteStatement(Program& p, const StmtEntry& s);
    // Runs `s` entirely when it is an assignment the fast path takes; false when nothing happened.
    // A number for a variable assigned here before (so the statement is
    // "name := expression" without errors): no value is built on the way.
    bool FastAssign(const StmtEntry& s) {
        if (s.targetVersion != c_.vars_.Version() || !s.expr.tree || s.expr.tree->codeState <= 0 ||
            s.expr.names != c_.NamesKey() || Failed())
            return false;
        FastValue v;
        if (!RunFast(*s.expr.tree, c_.evalDepth_, v)) return false;
        // The step is counted as ExecuteStatement counts it; at the limit, it reports.
        if (c_.stepBudget_ != 0) {
            if (c_.steps_ >= c_.stepBudget_) return false;
            ++c_.steps_;
        }
        StoreFast(v, c_.vars_.ValueAt(s.targetHint));
        return true;
    }
    void AssignOrCall(Program& p, const StmtEntry& s);
    void Compound(Program& p, Range r);
    void IfStatement(Program& p, Range r);
    void ForStatement(Program& p, Range r);
    void WhileStatement(Program& p, Range r);
    void RepeatStatement(Program& p, Range r);
    void CaseStatement(Program& p, Range r);
    void JumpStatement(Program& p, Range r);
    // After a loop body: true when the loop must end.
    bool LoopJump();
    bool Condition(Program& p, Range statement, Range cond, TreeSlot* slot, bool& holds);
    const Block& BlockFor(Program& p, Range r);

    TPasCalc& c_;
};

// Jumps that travel outwards.
constexpr uint8_t kJumpBreak = static_cast<uint8_t>(Tok::Break);
constexpr uint8_t kJumpContinue = static_cast<uint8_t>(Tok::Continue);
constexpr uint8_t kJumpExit = static_cast<uint8_t>(Tok::Exit);
constexpr uint8_t kJumpGoto = static_cast<uint8_t>(Tok::Goto);

// Limits that keep hostile scripts from exhausting the stack.
constexpr int kMaxExpressionDepth = 200;
constexpr int kMaxBlockDepth = 200;
constexpr int kMaxRoutineDepth = 100;
constexpr int kMaxIncludeDepth = 16;

}  // namespace zorvik::calc_detail
