// TPasCalc: one interpreter instance of the script language. It keeps the
// variables of the running script, the registered library functions, the
// routines a prepared script declares, the reader state and the error state.
//
// Prepared texts are decoded and parsed once: every prepared text seen is
// cached with its tokens, its statement boundaries and the parsed forms of its
// expressions, so running a script again reads no text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/tokens.h"
#include "script/value.h"
#include "script/varlist.h"

namespace zorvik {

class TPasCalc;

// A library function: checks its own arguments, may change them in place
// (arguments marked "VAR" are copied back), leaves its value in `result` and
// returns false on failure. It may also throw ScriptFunctionError (or any
// std::exception) to fail with a message.
using TCalcFunction = bool (*)(TPasCalc& calc, TVarList& args, TVar& result);

struct ScriptFunctionError : std::exception {
    explicit ScriptFunctionError(std::string m) : message(std::move(m)) {}
    const char* what() const noexcept override { return message.c_str(); }
    std::string message;
};

struct TFunc {
    std::string Name;
    TCalcFunction Callback = nullptr;
};

class TFuncList {
public:
    void Clear() {
        funcs_.clear();
        ++version_;
    }
    int IndexOf(std::string_view upperName) const;
    const TFunc* Find(std::string_view upperName) const;
    // Appends a function under a valid name (stored upper-cased); false for an invalid name.
    bool Add(std::string_view name, TCalcFunction callback);
    void Replace(size_t index, TCalcFunction callback) {
        funcs_[index].Callback = callback;
        ++version_;
    }
    void Remove(size_t index) {
        funcs_.erase(funcs_.begin() + static_cast<std::ptrdiff_t>(index));
        ++version_;
    }
    size_t Count() const { return funcs_.size(); }
    // Changes with every change of the list: a function found while it stays
    // the same is still the one of that name.
    uint64_t Version() const { return version_; }

private:
    std::vector<TFunc> funcs_;
    uint64_t version_ = 1;
};

struct TProcedure {
    std::string Name;
    std::string Body;    // prepared text of the body statement
    std::string Params;  // upper-cased names separated by CR LF
    bool IsFunction = false;
};

class TProcList {
public:
    void Clear() { procs_.clear(); }
    int IndexOf(std::string_view upperName) const;
    const TProcedure* Find(std::string_view upperName) const;
    bool Add(TProcedure proc);
    size_t Count() const { return procs_.size(); }
    bool Empty() const { return procs_.empty(); }
    const TProcedure& At(size_t i) const { return procs_[i]; }

private:
    std::vector<TProcedure> procs_;
};

class ScriptHost;

// What a host keeps beside one name of a parsed script, so that reading the
// name again can skip work whose result the host can confirm still holds.
struct ScriptPathMemo {
    virtual ~ScriptPathMemo() = default;
    const ScriptHost* host = nullptr;  // the host that made it
};

// What the interpreter needs from the scene: paths from the current element,
// the text table, and the values that go into log lines.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // Reads a name as an element path from the current element (the script's
    // variables serve as a second source of element references). False when
    // the path does not resolve; true, with an empty value, when the element
    // reached does not know the name.
    virtual bool ReadPath(std::string_view name, const TVarList& variables, TValue& value) = 0;
    // ReadPath for a name that is read again and again from the same place of
    // a script: `memo` belongs to that place (empty at first) and the host may
    // keep there what it learnt. The result must be what ReadPath gives.
    // Reading must change nothing: a fast evaluation that gives up after a
    // read starts again and reads the same name once more.
    virtual bool ReadPathMemo(std::string_view name, const TVarList& variables, TValue& value,
                              std::unique_ptr<ScriptPathMemo>& memo) {
        return ReadPath(name, variables, value);
    }
    // Writes through a path; false when the path does not resolve or the element refuses.
    virtual bool WritePath(std::string_view name, const TVarList& variables, const TValue& value) = 0;
    virtual std::string TranslateKey(std::string_view key) = 0;
    // The real path of "zorvik.err": in the game folder, or the current folder without a game.
    virtual std::string ErrorLogPath() = 0;
    // "Id <Class>" of the current element, or "" when there is none.
    virtual std::string ElementDescriptor() = 0;
    virtual std::string EventName() = 0;
};

namespace calc_detail {
struct Program;
class Runner;
}  // namespace calc_detail

// A binary operator of the language on two values, with the rules scripts
// get (double-quoted text keys are looked up through `host` first). False
// when the operands do not combine; `left` receives the result.
bool ApplyOperator(Tok op, TValue& left, const TValue& right, ScriptHost* host);

class TPasCalc {
public:
    TPasCalc();
    ~TPasCalc();
    TPasCalc(const TPasCalc&) = delete;
    TPasCalc& operator=(const TPasCalc&) = delete;

    // The host; without one, names that are not variables are not found and
    // errors are logged to "zorvik.err" in the current folder.
    void SetHost(ScriptHost* host) { host_ = host; }
    ScriptHost* Host() const { return host_; }
    // Free for the library: a pointer to whatever its functions need.
    void* UserData = nullptr;

    // Ends a run with an error after this many statements; 0 means no budget.
    void SetStepBudget(uint64_t steps) { stepBudget_ = steps; }

    // --- name lists --------------------------------------------------------------
    TVarList& Variables() { return vars_; }
    const TVarList& Variables() const { return vars_; }
    TFuncList& Functions() { return funcs_; }
    const TFuncList& Functions() const { return funcs_; }
    TProcList& Routines() { return procs_; }
    const TProcList& Routines() const { return procs_; }

    bool RegisterFunction(std::string_view name, TCalcFunction callback);
    int VarIndex(std::string_view name) const { return vars_.IndexOf(name); }
    bool ArrayExists(std::string_view name) const { return vars_.ArrayExists(name); }
    bool GetVar(std::string_view name, TVar& var);
    bool SetVar(const TVar& var);
    bool SetVarValue(std::string_view name, const TValue& value);

    // Adds a variable; a name with "." also writes the "Add var" line to the log.
    bool AddVar(const TVar& var);

    // --- running ------------------------------------------------------------------
    bool Evaluate(std::string_view prepared, TVar& result);
    // The prepared main text; fills the routine table.
    std::string Prepare(std::string_view source);
    bool Run(std::string_view prepared);
    void Reset();

    // --- errors ---------------------------------------------------------------------
    int32_t ErrorCode() const { return errorCode_; }
    const std::string& ErrorMessage() const { return errorMessage_; }
    const std::string& ErrorText() const { return errorText_; }
    // Records the first error of a run and logs it; later ones are dropped.
    void SetError(const std::string& message, const std::string& positionText, int32_t code);
    // Appends one line to the error log.
    void AppendLog(const std::string& line);

private:
    friend class calc_detail::Runner;

    calc_detail::Program& ProgramFor(std::string_view prepared);
    void PrepareProgram(calc_detail::Program& program, std::string& mainText, int includeDepth);

    ScriptHost* host_ = nullptr;
    TVarList vars_;
    TFuncList funcs_;
    TProcList procs_;
    int32_t blockDepth_ = -1;
    uint8_t pendingJump_ = 0;
    std::string jumpLabel_;
    std::string cachedSource_;
    std::string cachedTranslation_;
    int32_t errorCode_ = 0;
    std::string errorMessage_;
    std::string errorText_;

    uint64_t stepBudget_ = 0;
    uint64_t steps_ = 0;
    int callDepth_ = 0;
    int evalDepth_ = 0;
public:
    // Parsed expressions depend on which names are calls: the registered
    // functions and the routine table. This key changes whenever they do.
    uint64_t NamesKey() const { return procs_.Empty() ? functionsVersion_ << 1 : RoutineNamesKey(); }

private:
    uint64_t RoutineNamesKey() const;
    uint64_t functionsVersion_ = 1;
    std::unordered_map<std::string, std::unique_ptr<calc_detail::Program>> programs_;
};

}  // namespace zorvik
