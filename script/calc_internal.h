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
    std::vector<Range> args;       // Call: argument texts
    Range argText;                 // Call: the text between the parentheses
    bool argsUnclosed = false;     // Call: the ")" is missing
};

struct ExprTree {
    std::vector<Node> nodes;
    uint32_t root = 0;
    bool leftover = false;  // tokens remain after the expression
};

// --- statements --------------------------------------------------------------------

struct StmtEntry {
    Range range;  // the statement without its label
    // Parsed parts, filled when the statement first runs.
    mutable TreeSlot expr;
    mutable uint32_t targetHint = 0;
    mutable int8_t validTarget = -1;   // whether the first token is a valid name (-1: not checked yet)
    mutable bool listsParsed = false;  // an assignment's index lists
    mutable std::vector<IndexList> lists;
    mutable uint32_t afterLists = 0;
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
    bool ReadName(std::string_view name, TValue& out, uint32_t& hint);

    void ExecuteStatement(Program& p, const StmtEntry& s);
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
