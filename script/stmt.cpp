// Statements: blocks, assignments and calls, compound statements, IF, FOR,
// WHILE, REPEAT, CASE and the jumps. A block's statement boundaries are
// found once per prepared text and kept.
#include <charconv>

#include "base/cp1251.h"
#include "script/calc_internal.h"
#include "script/names.h"

namespace zorvik::calc_detail {

namespace {

// The first token of a code in [b, e), or e.
uint32_t FindToken(const Program& p, uint32_t b, uint32_t e, Tok code, Tok other = Tok::None) {
    // A flat scan with no nesting, so IF, FOR, WHILE, REPEAT and CASE each find the first THEN,
    // TO, DO, UNTIL or OF after their keyword, even one inside a nested statement.
    for (uint32_t i = b; i < e; ++i) {
        Tok t = p.tokens[i].code;
        if (t == code || (other != Tok::None && t == other)) return i;
    }
    return e;
}

// Jump codes are the token codes themselves, as JumpStatement stores them, so the token's text
// names the jump.
std::string JumpWord(uint8_t jump) { return std::string(TokenText(static_cast<Tok>(jump))); }

}  // namespace

// stmt -> tokens up to a stop word at block level 0 and loop level 0.
// "BEGIN" and "CASE" open a block, "END" closes one; "REPEAT" opens a loop,
// "UNTIL" closes one. An END that would close a block the statement did not
// open also ends it (without being consumed) when asked: CASE branches end so.
Extracted ExtractStatement(const Program& p, uint32_t& pos, uint32_t end, Tok stop1, Tok stop2, bool endStops) {
    Extracted x;
    x.endStops = endStops;
    while (pos < end && p.tokens[pos].code == Tok::Semicolon) ++pos;
    // Leading semicolons were just skipped, so empty statements vanish; found stays false when
    // only semicolons remain.
    if (pos >= end) return x;
    x.found = true;
    int block = 0, loop = 0;
    uint32_t start = pos;
    uint32_t stop = end;
    while (pos < end) {
        Tok t = p.tokens[pos].code;
        if (block == 0 && loop == 0 && (t == stop1 || (stop2 != Tok::None && t == stop2))) {
            stop = pos;
            // The stop token is consumed and recorded, so a caller splitting at ELSE finds pos
            // just past it.
            ++pos;
            x.stoppedBy = t;
            break;
        }
        // Unlike a stop word, this END stays at pos for the enclosing CASE to see.
        if (t == Tok::End && block == 0 && loop == 0 && x.endStops) {
            stop = pos;
            break;
        }
        // CASE counts as a block because it ends with END, so a nested CASE keeps its END from
        // ending the outer statement.
        if (t == Tok::Begin || t == Tok::Case) ++block;
        else if (t == Tok::End) --block;
        else if (t == Tok::Repeat) ++loop;
        else if (t == Tok::Until) --loop;
        ++pos;
    }
    x.range = Range{start, stop};
    // Block imbalance is reported before loop imbalance; "BEGIN x := 1" ends with block at 1 and
    // gets "END expected".
    if (block > 0) {
        x.errorCode = 10;
        x.errorMessage = "END expected";
    } else if (block < 0) {
        x.errorCode = 11;
        x.errorMessage = "Too many END";
    } else if (loop > 0) {
        x.errorCode = 16;
        x.errorMessage = "UNTIL expected";
    } else if (loop < 0) {
        x.errorCode = 17;
        x.errorMessage = "Too many UNTIL";
    }
    return x;
}

// Blocks are cached in the program by range, so each body is split once; try_emplace finds a
// cached entry, otherwise the new slot is filled at the end with the statements extracted here.
const Block& Runner::BlockFor(Program& p, Range r) {
    auto [it, inserted] = p.blocks.try_emplace(r.Key());
    if (!inserted) return *it->second;
    auto block = std::make_unique<Block>();
    uint32_t pos = r.b;
    for (;;) {
        Extracted x = ExtractStatement(p, pos, r.e, Tok::Semicolon);
        if (!x.found) break;
        StmtEntry s;
        s.range = x.range;
        // Extraction errors are stored, not raised, and only reported when ExecuteStatement
        // reaches the statement, so a faulty statement that never runs is never reported.
        s.errorCode = x.errorCode;
        s.errorMessage = x.errorMessage;
        s.errorRange = x.range;
        // A label is split off when the statement's second token is ":".
        if (s.range.e - s.range.b >= 2 && p.tokens[s.range.b + 1].code == Tok::Colon) {
            s.hasLabel = true;
            s.label = p.tokens[s.range.b].text;
            // For "L1: x := 1" the label is "L1" and the statement starts at x; ":=" is its own
            // token, so assignments are not taken for labels.
            s.range.b += 2;
        }
        block->stmts.push_back(std::move(s));
    }
    it->second = std::move(block);
    return *it->second;
}

// block -> statement { ";" statement }
void Runner::ExecuteBlock(Program& p, Range r) { ExecuteBlock(p, r, BlockFor(p, r)); }

// After the increment, depth 0 marks the outermost block; kMaxBlockDepth bounds the nesting.
void Runner::ExecuteBlock(Program& p, Range r, const Block& block) {
    if (c_.blockDepth_ + 1 >= kMaxBlockDepth) {
        Error(p, r, "Blocks nested too deeply", 1);
        return;
    }
    ++c_.blockDepth_;
    size_t i = 0;
    while (!Failed() && i < block.stmts.size()) {
        const StmtEntry& s = block.stmts[i++];
        ExecuteStatement(p, s);
        if (c_.pendingJump_ == 0) continue;
        uint8_t jump = c_.pendingJump_;
        // Loop bodies run as deeper blocks, so a BREAK or CONTINUE reaching depth 0 had no loop to
        // take it; inner blocks pass it up unchanged.
        if (c_.blockDepth_ == 0 && (jump == kJumpBreak || jump == kJumpContinue)) {
            Error(p, s.range, JumpWord(jump) + " outside loop", 15);
            break;
        }
        // BREAK, CONTINUE and EXIT end this block and stay pending for the enclosing loop or block
        // to handle.
        if (jump != kJumpGoto) break;
        // GOTO looks for its label among this block's own statements only, the first match
        // winning, and resumes there, forward or backward.
        size_t target = block.stmts.size();
        for (size_t j = 0; j < block.stmts.size(); ++j)
            if (block.stmts[j].hasLabel && block.stmts[j].label == c_.jumpLabel_) {
                target = j;
                break;
            }
        if (target == block.stmts.size()) break;  // an enclosing block may have the label
        c_.pendingJump_ = 0;
        i = target;
    }
    // Read before the decrement; a GOTO still pending when the outermost block ends found its
    // label nowhere.
    const bool outermost = c_.blockDepth_ == 0;
    --c_.blockDepth_;
    if (outermost && c_.pendingJump_ == kJumpGoto)
        Error(p, r, "Label " + c_.jumpLabel_ + " not exist or unreacheble", 18);
}

void Runner::ExecuteStatement(Program& p, const StmtEntry& s) {
    // Statements FastAssign takes are not counted against the step budget.
    if (FastAssign(s)) return;
    // A budget of 0 means no limit; with a budget of 1000 the 1001st counted statement fails.
    if (c_.stepBudget_ != 0 && ++c_.steps_ > c_.stepBudget_) {
        Error(p, s.range, "Step limit reached", 30);
        return;
    }
    if (s.errorCode != 0) {
        Error(p, s.errorRange, s.errorMessage, s.errorCode);
        return;
    }
    // A statement left empty, such as a bare label, does nothing.
    if (s.range.Empty()) return;
    const Token& first = p.tokens[s.range.b];
    switch (first.code) {
        case Tok::Ident: AssignOrCall(p, s); return;
        case Tok::Begin: Compound(p, s.range); return;
        case Tok::If: IfStatement(p, s.range); return;
        case Tok::For: ForStatement(p, s.range); return;
        case Tok::While: WhileStatement(p, s.range); return;
        case Tok::Repeat: RepeatStatement(p, s.range); return;
        case Tok::Case: CaseStatement(p, s.range); return;
        case Tok::Break:
        case Tok::Continue:
        case Tok::Exit:
        case Tok::Goto: JumpStatement(p, s.range); return;
        case Tok::End: Error(p, s.range, "Too many END", 11); return;
        case Tok::Else: Error(p, s.range, "ELSE without IF", 9); return;
        default: Error(p, s.range, "Invalid operator: " + first.text, 9); return;
    }
}

// assignment -> name [ "[" index-list "]" ] [ "[" index "]" ] ":=" expression
// call       -> name [ "(" arguments ")" ]
void Runner::AssignOrCall(Program& p, const StmtEntry& s) {
    // The StmtEntry is const but holds per-statement caches (target validity, hints, versions,
    // parsed index lists) that this method fills on first execution and reuses.
    const Range r = s.range;
    const std::string& name = p.tokens[r.b].text;
    // name ":=" expression, by far the most common statement: no index lists to read.
    if (r.e - r.b >= 2 && p.tokens[r.b + 1].code == Tok::Assign) {
        TVarList& vars = c_.vars_;
        TValue value;
        if (!Evaluate(p, Range{r.b + 2, r.e}, value, &s.expr)) {
            Error(p, r, "Error in expression", 1);
            return;
        }
        // -1 means not yet checked; the verdict is kept because the name never changes.
        if (s.validTarget < 0) s.validTarget = IsValidName(name) ? 1 : 0;
        if (!s.validTarget) {
            Error(p, r, "Invalid variable name: " + name, 4);
            return;
        }
        // While the variable list's version is unchanged since the last store, the hinted slot
        // still holds this variable and the value goes straight there.
        if (s.targetVersion == vars.Version()) {
            // Still the variable found last time, and still no array of that name.
            vars.ValueAt(s.targetHint) = std::move(value);
            return;
        }
        if (vars.ArrayExists(name)) {
            Error(p, r, "Array with same name exist : " + name, 24);
            return;
        }
        // A found variable records the version so the next execution can take the shortcut above;
        // a newly created one does not.
        if (TVar* var = vars.FindHinted(name, s.targetHint)) {
            var->Value = std::move(value);
            s.targetVersion = vars.Version();
            return;
        }
        if (!c_.SetVar(TVar{name, std::move(value)})) Error(p, r, "Invalid variable name: " + name, 4);
        return;
    }
    // Lists are found by bracket depth; an unclosed list stops the parse and leaves afterLists at
    // its "[", which the check below then reports.
    if (!s.listsParsed) {
        // Up to two index lists after the name, parsed once.
        uint32_t pos = r.b + 1;
        while (s.lists.size() < 2 && pos < r.e && p.tokens[pos].code == Tok::LBracket) {
            int depth = 0;
            uint32_t close = r.e;
            for (uint32_t i = pos; i < r.e; ++i) {
                Tok t = p.tokens[i].code;
                if (t == Tok::LBracket) {
                    ++depth;
                } else if (t == Tok::RBracket && --depth == 0) {
                    close = i;
                    break;
                }
            }
            IndexList list;
            list.closed = close < r.e;
            list.whole = Range{pos + 1, close};
            if (list.closed) {
                // Items split at the commas outside parentheses and brackets.
                int nest = 0;
                uint32_t start = list.whole.b;
                for (uint32_t i = list.whole.b; i < list.whole.e; ++i) {
                    Tok t = p.tokens[i].code;
                    if (t == Tok::LParen || t == Tok::LBracket) ++nest;
                    else if (t == Tok::RParen || t == Tok::RBracket) --nest;
                    else if (t == Tok::Comma && nest == 0) {
                        list.items.push_back(Range{start, i});
                        start = i + 1;
                    }
                }
                list.items.push_back(Range{start, list.whole.e});
            }
            s.lists.push_back(std::move(list));
            if (!s.lists.back().closed) break;
            pos = close + 1;
        }
        s.afterLists = pos;
        s.listsParsed = true;
    }
    std::string lists[2];
    const int listCount = static_cast<int>(s.lists.size());
    // One index: the element may be found by its number, without its name.
    const bool oneIndex = listCount == 1 && s.lists[0].closed && s.lists[0].items.size() == 1;
    int32_t index = 0;
    if (oneIndex) {
        if (!IndexNumber(p, s.lists[0], 0, r, index)) return;
    } else {
        for (int i = 0; i < listCount; ++i)
            if (!IndexText(p, s.lists[static_cast<size_t>(i)], r, lists[i])) return;
    }
    const uint32_t pos = s.afterLists;

    // After the lists only ":=", "(" or the end of the statement may follow.
    if (pos < r.e && p.tokens[pos].code != Tok::Assign && p.tokens[pos].code != Tok::LParen) {
        Error(p, r, "Found " + p.tokens[pos].text + ", expected :=, (, [ or ;", 1);
        return;
    }
    // Without ":=" the statement is a call: the whole range is evaluated as an expression and its
    // value dropped.
    if (pos >= r.e || p.tokens[pos].code == Tok::LParen) {
        TVar ignored;
        if (!Evaluate(p, r, ignored)) Error(p, r, "Error in expression", 1);
        return;
    }

    TVar value;
    if (!Evaluate(p, Range{pos + 1, r.e}, value)) {
        Error(p, r, "Error in expression", 1);
        return;
    }
    if (!IsValidName(name)) {
        Error(p, r, "Invalid variable name: " + name, 4);
        return;
    }
    if (oneIndex) {
        TVarList& vars = c_.vars_;
        // The plain variable's existence and the array id are looked up again only when the
        // variable list's version has changed.
        if (s.listsVersion != vars.Version()) {
            s.listsVersion = vars.Version();
            s.bareExists = vars.Exists(name);
            // The store goes by the upper-cased name: only a name that is so already may skip it.
            s.targetArray = UpperAsciiEquals(name, name) ? vars.ArrayId(name) : 0;
        }
        // With no plain variable of that name, a found element is written in place; otherwise the
        // name-based path below decides.
        if (!s.bareExists)
            if (TVar* var = vars.FindElement(s.targetArray, index, s.targetHint)) {
                var->Value = std::move(value.Value);
                return;
            }
        char digits[16];
        // The number becomes the index text, e.g. 7 gives "7" and the target "a[7]"; 16 bytes hold
        // any 32-bit value.
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, index);
        lists[0].assign(digits, end);
    }
    std::string target = name;
    const std::string* charIndex = nullptr;
    // One list on a name held by a plain variable indexes a character of it; otherwise the first
    // list names an array element such as "m[1,2]", and a second list indexes a character of that
    // element.
    if (listCount == 1 && c_.vars_.Exists(name)) {
        charIndex = &lists[0];
    } else if (listCount > 0) {
        if (c_.vars_.Exists(name)) {
            Error(p, r, "Variable with same name exist : " + name, 24);
            return;
        }
        target += "[" + lists[0] + "]";
        if (listCount > 1) charIndex = &lists[1];
    } else if (c_.vars_.ArrayExists(name)) {
        Error(p, r, "Array with same name exist : " + name, 24);
        return;
    }

    if (!charIndex) {
        if (!c_.SetVar(TVar{target, std::move(value.Value)})) Error(p, r, "Invalid variable name: " + target, 4);
        return;
    }

    // One character of a string variable.
    TVar current;
    if (!c_.GetVar(target, current)) {
        Error(p, r, "Variable not found :" + target, 3);
        return;
    }
    if (!current.Value.IsString()) {
        Error(p, r, "Invalid variable type: " + target, 5);
        return;
    }
    std::string text = current.Value.Text();
    // A character index names one position only; "1,2" is refused.
    if (charIndex->find(',') != std::string::npos) {
        Error(p, r, "Invalid string index", 19);
        return;
    }
    // Positions are 1-based: index 3 replaces text[2], and 0 or anything past the length is out of
    // range.
    int64_t at = std::stoll(*charIndex);
    if (at < 1 || static_cast<uint64_t>(at) > text.size()) {
        Error(p, r, "String index out of range: " + *charIndex, 19);
        return;
    }
    char ch = 0;
    // A string value must be one character; a numeric value must be a byte 0..255, e.g. 65 stores
    // byte 65.
    if (value.Value.IsString()) {
        if (value.Value.Text().size() != 1) {
            Error(p, r, "Character expected: '" + value.Value.Text() + "'", 20);
            return;
        }
        ch = value.Value.Text()[0];
    } else {
        std::optional<int32_t> code = value.Value.ToInt32();
        if (!code) {
            Error(p, r, "Invalid variable type: " + name, 5);
            return;
        }
        if (*code < 0 || *code > 255) {
            Error(p, r, "Character value out of range: " + std::to_string(*code), 20);
            return;
        }
        ch = static_cast<char>(*code);
    }
    text[static_cast<size_t>(at - 1)] = ch;
    // The changed string is written back whole through SetVar.
    c_.SetVar(TVar{target, TValue::String(std::move(text))});
}

// compound -> "BEGIN" statements "END"
void Runner::Compound(Program& p, Range r) {
    // Needs at least BEGIN and a final END; "BEGIN END" runs an empty block.
    if (r.e - r.b < 2 || p.tokens[r.e - 1].code != Tok::End) {
        Error(p, r, "END expected", 10);
        return;
    }
    ExecuteBlock(p, Range{r.b + 1, r.e - 1});
}

// if -> "IF" expression "THEN" statement [ "ELSE" statement ]
// IF does not nest for the ELSE search: an ELSE belongs to the outermost IF.
void Runner::IfStatement(Program& p, Range r) {
    uint32_t then = FindToken(p, r.b + 1, r.e, Tok::Then);
    bool holds = false;
    if (!Condition(p, r, Range{r.b + 1, then}, nullptr, holds)) return;
    if (then >= r.e) return;
    uint32_t pos = then + 1;
    // The THEN part ends at the first ";" or ELSE outside nested blocks; when ELSE stopped it, pos
    // is already past the ELSE.
    Extracted part = ExtractStatement(p, pos, r.e, Tok::Semicolon, Tok::Else);
    if (part.errorCode != 0) {
        Error(p, part.range, part.errorMessage, part.errorCode);
        return;
    }
    if (holds) {
        if (part.found) ExecuteBlock(p, part.range);
    } else if (part.stoppedBy == Tok::Else) {
        // The ELSE part is the rest of the statement range after the ELSE.
        ExecuteBlock(p, Range{pos, r.e});
    }
}

// A condition of IF, WHILE or REPEAT: evaluated and taken as a truth value.
bool Runner::Condition(Program& p, Range statement, Range cond, TreeSlot* slot, bool& holds) {
    // Evaluation errors report code 1 and values with no truth value code 5, both on the whole
    // statement.
    TValue v;
    if (!Evaluate(p, cond, v, slot)) {
        Error(p, statement, "Error in expression", 1);
        return false;
    }
    if (!ToCondition(v, holds)) {
        Error(p, statement, "Invalid condition type", 5);
        return false;
    }
    return true;
}

// True when the loop must stop: BREAK is consumed and stops, CONTINUE is consumed and the loop
// goes on, EXIT and GOTO stop the loop but stay pending for outer blocks.
bool Runner::LoopJump() {
    switch (c_.pendingJump_) {
        case kJumpBreak:
            c_.pendingJump_ = 0;
            return true;
        case kJumpContinue:
            c_.pendingJump_ = 0;
            return false;
        case kJumpExit:
        case kJumpGoto:
            return true;
        default:
            return false;
    }
}

// for -> "FOR" name ":=" expression ( "TO" | "DOWNTO" ) expression "DO" statement
void Runner::ForStatement(Program& p, Range r) {
    uint32_t to = FindToken(p, r.b + 1, r.e, Tok::To, Tok::Downto);
    if (to >= r.e) {
        Error(p, r, "TO or DOWNTO expected", 12);
        return;
    }
    const bool down = p.tokens[to].code == Tok::Downto;
    uint32_t var = r.b + 1;
    if (var >= to || p.tokens[var].code != Tok::Ident) {
        Error(p, r, "FOR control variable expected", 13);
        return;
    }
    if (var + 1 >= to || p.tokens[var + 1].code != Tok::Assign) {
        std::string found = var + 1 < r.e ? p.tokens[var + 1].text : std::string();
        Error(p, r, "Invalid \xEE\xF0" "erator: " + found + " ('FOR' expected ", 9);
        return;
    }
    uint32_t doPos = FindToken(p, to + 1, r.e, Tok::Do);
    if (doPos >= r.e) {
        Error(p, r, "DO expected", 14);
        return;
    }
    const std::string& control = p.tokens[var].text;
    int64_t bounds[2] = {0, 0};
    const Range parts[2] = {Range{var + 2, to}, Range{to + 1, doPos}};
    // Both bounds are evaluated once, before the first pass, and must convert to 32-bit integers.
    for (int k = 0; k < 2; ++k) {
        TVar v;
        if (!Evaluate(p, parts[k], v)) {
            Error(p, r, "Error in expression", 1);
            return;
        }
        std::optional<int32_t> n = v.Value.ToInt32();
        if (!n) {
            Error(p, r, "Invalid loop variable value ", 5);
            return;
        }
        bounds[k] = *n;
    }
    const Range body{doPos + 1, r.e};
    const Block& bodyBlock = BlockFor(p, body);
    uint32_t hint = 0;
    uint64_t version = 0;  // the variable list's version when the control variable was found at `hint`
    TVarList& vars = c_.vars_;
    // A body of one statement that FastAssign takes needs no block around it:
    // it makes no jump and no error, and the block depth is only looked at by
    // blocks, which it does not open.
    const StmtEntry* single =
        bodyBlock.stmts.size() == 1 && c_.blockDepth_ + 1 < kMaxBlockDepth ? &bodyBlock.stmts[0] : nullptr;
    // The counter is 64-bit, so a bound of 2147483647 ends the loop instead of wrapping; a start
    // past the end, as in 3 TO 1, runs no pass.
    for (int64_t counter = bounds[0]; down ? counter >= bounds[1] : counter <= bounds[1]; counter += down ? -1 : 1) {
        // The control variable must already exist; it is found again only when the list's version
        // changes, otherwise its slot is reused.
        if (version != vars.Version()) {
            if (!vars.FindHinted(control, hint)) {
                Error(p, r, "Invalid variable name: " + control, 1);
                return;
            }
            version = vars.Version();
        }
        // The counter is written each pass, so changing the control variable in the body does not
        // change the number of passes.
        vars.ValueAt(hint).SetInteger(static_cast<int32_t>(counter));
        if (single && FastAssign(*single)) continue;
        ExecuteBlock(p, body, bodyBlock);
        if (Failed() || LoopJump()) return;
    }
}

// while -> "WHILE" expression "DO" statement
void Runner::WhileStatement(Program& p, Range r) {
    uint32_t doPos = FindToken(p, r.b + 1, r.e, Tok::Do);
    if (doPos >= r.e) {
        Error(p, r, "DO expected", 14);
        return;
    }
    const Range cond{r.b + 1, doPos}, body{doPos + 1, r.e};
    const Block& bodyBlock = BlockFor(p, body);
    // condTree lives for the whole loop, so every pass evaluates the condition through the same
    // slot.
    TreeSlot condTree;
    for (;;) {
        bool holds = false;
        // The condition is tested before each pass, so a false start runs the body zero times.
        if (!Condition(p, r, cond, &condTree, holds) || !holds) return;
        ExecuteBlock(p, body, bodyBlock);
        if (Failed() || LoopJump()) return;
    }
}

// repeat -> "REPEAT" statements "UNTIL" expression
// The body ends at the first UNTIL, so REPEAT does not nest in REPEAT.
void Runner::RepeatStatement(Program& p, Range r) {
    uint32_t until = FindToken(p, r.b + 1, r.e, Tok::Until);
    if (until >= r.e) {
        Error(p, r, "UNTIL expected", 16);
        return;
    }
    const Range body{r.b + 1, until}, cond{until + 1, r.e};
    const Block& bodyBlock = BlockFor(p, body);
    TreeSlot condTree;
    for (;;) {
        // The body runs before the first test, so at least once; the loop ends when the condition
        // holds.
        ExecuteBlock(p, body, bodyBlock);
        if (Failed() || LoopJump()) return;
        bool holds = false;
        if (!Condition(p, r, cond, &condTree, holds) || holds) return;
    }
}

// case -> "CASE" expression "OF" { labels ":" statement ";" } [ "ELSE" statement ] "END"
void Runner::CaseStatement(Program& p, Range r) {
    uint32_t of = FindToken(p, r.b + 1, r.e, Tok::Of);
    if (of >= r.e) {
        Error(p, r, "OF expected", 14);
        return;
    }
    TVar selector;
    // The selector is evaluated once; labels are evaluated branch by branch only until one
    // matches.
    if (!Evaluate(p, Range{r.b + 1, of}, selector)) {
        Error(p, r, "Error in expression", 1);
        return;
    }
    bool haveElse = false;
    Range elsePart;
    uint32_t pos = of + 1;
    for (;;) {
        while (pos < r.e && p.tokens[pos].code == Tok::Semicolon) ++pos;
        if (pos >= r.e) {
            Error(p, r, "Error in CASE statement", 1);
            return;
        }
        Tok t = p.tokens[pos].code;
        if (t == Tok::End) {
            // ELSE is remembered wherever it stands and runs only when END is reached with no
            // branch matched.
            if (haveElse) ExecuteBlock(p, elsePart);
            return;
        }
        if (t == Tok::Else) {
            if (haveElse) {
                Error(p, r, "Too many ELSEin CASE statement", 28);
                return;
            }
            ++pos;
            // endStops lets the CASE's own END end the ELSE statement without consuming it, so the
            // next pass sees END.
            Extracted x = ExtractStatement(p, pos, r.e, Tok::Semicolon, Tok::None, true);
            haveElse = true;
            elsePart = x.found ? x.range : Range{pos, pos};
            continue;
        }
        uint32_t colon = FindToken(p, pos, r.e, Tok::Colon);
        if (colon >= r.e) {
            Error(p, r, ": expected", 29);
            return;
        }
        if (colon == pos) {
            Error(p, r, "Range defininition expected", 29);
            return;
        }
        const Range labels{pos, colon};
        pos = colon + 1;
        // As with ELSE, the branch statement ends at ";" or before the CASE's END; a branch with
        // no statement gets an empty range.
        Extracted branch = ExtractStatement(p, pos, r.e, Tok::Semicolon, Tok::None, true);
        const Range statement = branch.found ? branch.range : Range{pos, pos};

        int nest = 0;
        uint32_t start = labels.b;
        // Running to labels.e inclusive handles the last item after the final comma, e.g. "1..3,
        // 7" gives the items "1..3" and "7".
        for (uint32_t i = labels.b; i <= labels.e; ++i) {
            if (i < labels.e) {
                Tok lt = p.tokens[i].code;
                if (lt == Tok::LParen) ++nest;
                else if (lt == Tok::RParen) --nest;
                if (!(lt == Tok::Comma && nest == 0)) continue;
            }
            const Range item{start, i};
            start = i + 1;
            // Without "..", dots is item.e, so low is the whole item and high copies it.
            uint32_t dots = FindToken(p, item.b, item.e, Tok::Range);
            TVar low, high;
            if (!Evaluate(p, Range{item.b, dots}, low)) {
                Error(p, r, "Error in expression", 1);
                return;
            }
            if (dots < item.e) {
                if (!Evaluate(p, Range{dots + 1, item.e}, high)) {
                    Error(p, r, "Error in expression", 1);
                    return;
                }
            } else {
                high = low;
            }
            TValue greater = low.Value;
            // Both bounds must be text or both non-text, and comparable; the swap below orders
            // them, so 5..1 acts as 1..5.
            if (low.Value.IsString() != high.Value.IsString() ||
                !ApplyBinary(Tok::Gt, greater, high.Value, nullptr)) {
                Error(p, r, "Invalid typecast in CASE range", 1);
                return;
            }
            // greater holds the Boolean result of low > high, nonzero when true.
            if (greater.IntBits() != 0) std::swap(low, high);
            // Items whose text or non-text kind differs from the selector's are skipped, as are
            // items ApplyBinary cannot compare with it.
            if (selector.Value.IsString() != low.Value.IsString()) continue;
            TValue atLeast = selector.Value, atMost = selector.Value;
            if (!ApplyBinary(Tok::Ge, atLeast, low.Value, nullptr) ||
                !ApplyBinary(Tok::Le, atMost, high.Value, nullptr))
                continue;
            // The first matching item runs its branch and ends the CASE, so later labels are never
            // evaluated.
            if (atLeast.IntBits() != 0 && atMost.IntBits() != 0) {
                ExecuteBlock(p, statement);
                return;
            }
        }
    }
}

// jumps -> "BREAK" | "CONTINUE" | "EXIT" | "GOTO" label
void Runner::JumpStatement(Program& p, Range r) {
    const Tok word = p.tokens[r.b].code;
    const uint32_t length = r.e - r.b;
    if (word != Tok::Goto) {
        if (length != 1) Error(p, r, "Invalid " + std::string(TokenText(word)) + " operator", 1);
        // The token code doubles as the jump code; JumpWord and LoopJump read it back.
        c_.pendingJump_ = static_cast<uint8_t>(word);
        return;
    }
    // The label may be an identifier or a literal token; its text is compared with the labels
    // BlockFor split off.
    if (length < 2 || (p.tokens[r.b + 1].code != Tok::Ident && p.tokens[r.b + 1].code != Tok::Literal)) {
        Error(p, r, "Invalid label in GOTO", 1);
    } else if (length > 2) {
        Error(p, r, "Error in GOTO statement", 1);
    }
    c_.pendingJump_ = kJumpGoto;
    c_.jumpLabel_ = length >= 2 ? p.tokens[r.b + 1].text : std::string();
}

}  // namespace zorvik::calc_detail

namespace zorvik::calc_detail {

// A routine sees its caller's variables; what it creates or changes is undone
// on return, except parameters given as bare names of the caller's variables.
bool Runner::CallRoutine(Program& p, const TProcedure& proc, const std::vector<Range>& args, Range current,
                         TVar& result) {
    const Token* base = p.tokens.data();
    // kMaxRoutineDepth bounds recursion through routine calls.
    if (c_.callDepth_ >= kMaxRoutineDepth) {
        Error(p, current, "Routine calls nested too deeply, procedure " + proc.Name, 7);
        return false;
    }
    std::vector<std::string> params;
    // Params holds names separated by CRLF: "A\r\nB" gives A and B, and empty Params gives no
    // parameter.
    for (size_t start = 0; start < proc.Params.size();) {
        size_t crlf = proc.Params.find("\r\n", start);
        size_t stop = crlf == std::string::npos ? proc.Params.size() : crlf;
        params.push_back(proc.Params.substr(start, stop - start));
        start = crlf == std::string::npos ? proc.Params.size() : crlf + 2;
    }
    // A full copy of the caller's variables, restored once the body has run or an argument fails
    // to evaluate.
    TVarList caller = c_.vars_;
    if (args.size() != params.size()) {
        Error(p, current, "Wrong parameters amount, procedure " + proc.Name, 7);
        return false;
    }
    std::vector<std::string> byName(params.size());
    for (size_t i = 0; i < args.size(); ++i) {
        TVar v;
        if (!Evaluate(p, args[i], v)) {
            Error(p, current,
                  "Invalid expression in function params: " + JoinWithBlanks(base + args[i].b, base + args[i].e), 7);
            c_.vars_ = std::move(caller);
            return false;
        }
        // An argument written as a bare name of an existing caller variable, e.g. "x" but not "x +
        // 1", gets the parameter's final value copied back after the call.
        std::string tight = JoinTight(base + args[i].b, base + args[i].e);
        if (IsValidName(tight) && caller.Exists(tight)) byName[i] = tight;
        c_.SetVar(TVar{params[i], std::move(v.Value)});
    }
    // Removing RESULT makes a function set it itself; a RESULT inherited from the caller does not
    // count.
    if (proc.IsFunction) c_.vars_.Remove("RESULT");

    ++c_.callDepth_;
    Program& body = c_.ProgramFor(proc.Body);
    ExecuteBlock(body, body.All());
    --c_.callDepth_;

    // Jumps still pending after the body are cleared here so they never reach the caller; BREAK,
    // CONTINUE and GOTO are reported as errors, EXIT just ends the routine.
    const uint8_t jump = c_.pendingJump_;
    c_.pendingJump_ = 0;
    if (jump == kJumpBreak || jump == kJumpContinue)
        Error(p, current, std::string(TokenText(static_cast<Tok>(jump))) + " outside loop", 15);
    else if (jump == kJumpGoto)
        Error(p, current, "Label " + c_.jumpLabel_ + " not exist or unreacheble", 18);

    // The routine's variables are set aside and the caller's restored; only by-name parameters and
    // RESULT are taken from them.
    TVarList left = std::move(c_.vars_);
    c_.vars_ = std::move(caller);
    for (size_t i = 0; i < params.size(); ++i)
        if (!byName[i].empty())
            if (const TVar* v = left.Find(params[i])) c_.vars_.SetVarValue(byName[i], v->Value);
    // A procedure reports only whether anything failed.
    if (!proc.IsFunction) return !Failed();
    const TVar* r = left.Find("RESULT");
    if (!r) {
        Error(p, current, "Function must return result : " + proc.Name, 26);
        return false;
    }
    result.Value = r->Value;
    return !Failed();
}

}  // namespace zorvik::calc_detail
