/*
 * Implements the name lists, variable access, error logging and the prepare-and-run path of the
 * script interpreter. Function and routine lists are vectors searched linearly by exact
 * upper-cased name, and every change to the function list bumps a version so cached lookups notice
 * it. Variable reads and writes try the instance's own variables first and then the host's element
 * paths. Prepare turns source into prepared main text while collecting routine declarations into
 * the routine table, and Run resets the error state and executes a prepared text. Both go through
 * ProgramFor, which caches decoded programs by their exact text.
 */
#include "script/calc.h"

#include <cerrno>
#include <cstdio>
#include <functional>

#include "base/cp1251.h"
#include "script/calc_internal.h"
#include "script/names.h"

namespace zorvik {

using calc_detail::Program;
using calc_detail::Range;
using calc_detail::Runner;

namespace {

// Registration and variable lookups go through this, so leading or trailing blanks and letter case
// do not split one name into two.
std::string TrimUpper(std::string_view name) {
    return UpperAscii(Trim(name));
}

// Programs kept per instance before the cache is emptied at the start of a run.
constexpr size_t kMaxCachedPrograms = 4096;

}  // namespace

// --- name lists ---------------------------------------------------------------------

int TFuncList::IndexOf(std::string_view upperName) const {
    // The comparison is exact, so callers must pass names already upper-cased, as every caller in
    // this file does.
    for (size_t i = 0; i < funcs_.size(); ++i)
        if (funcs_[i].Name == upperName) return static_cast<int>(i);
    return -1;
}

const TFunc* TFuncList::Find(std::string_view upperName) const {
    int i = IndexOf(upperName);
    return i < 0 ? nullptr : &funcs_[static_cast<size_t>(i)];
}

// Invalid and duplicate names are refused. A successful add bumps the version, so callbacks cached
// against an older version are looked up again.
bool TFuncList::Add(std::string_view name, TCalcFunction callback) {
    if (!IsValidName(name)) return false;
    std::string upper = UpperAscii(name);
    if (IndexOf(upper) >= 0) return false;
    funcs_.push_back(TFunc{std::move(upper), callback});
    ++version_;
    return true;
}

int TProcList::IndexOf(std::string_view upperName) const {
    for (size_t i = 0; i < procs_.size(); ++i)
        if (procs_[i].Name == upperName) return static_cast<int>(i);
    return -1;
}

const TProcedure* TProcList::Find(std::string_view upperName) const {
    int i = IndexOf(upperName);
    return i < 0 ? nullptr : &procs_[static_cast<size_t>(i)];
}

// Duplicates are refused by exact name only; the name is stored as given, without upper-casing.
bool TProcList::Add(TProcedure proc) {
    if (IndexOf(proc.Name) >= 0) return false;
    procs_.push_back(std::move(proc));
    return true;
}

// --- the instance -------------------------------------------------------------------

TPasCalc::TPasCalc() = default;
TPasCalc::~TPasCalc() = default;

// Mixes the function version with a hash of each routine name in table order, using 1000003 as the
// multiplier. The final (h << 1) | 1 is always odd, while NamesKey with no routines gives
// functionsVersion_ << 1, which is always even. For example, version 3 with no routines gives 6,
// and any routine table gives an odd key, so the two forms never collide.
uint64_t TPasCalc::RoutineNamesKey() const {
    uint64_t h = functionsVersion_;
    for (size_t i = 0; i < procs_.Count(); ++i) h = (h * 1000003) ^ std::hash<std::string>{}(procs_.At(i).Name);
    return (h << 1) | 1;
}

bool TPasCalc::RegisterFunction(std::string_view name, TCalcFunction callback) {
    std::string upper = TrimUpper(name);
    int i = funcs_.IndexOf(upper);
    // The version is bumped before anything is known to change, including when Add later refuses
    // the name.
    ++functionsVersion_;
    if (i >= 0) {
        // For a name already present, a non-null callback replaces the old one and a null callback
        // removes the entry.
        if (callback) {
            funcs_.Replace(static_cast<size_t>(i), callback);
        } else {
            funcs_.Remove(static_cast<size_t>(i));
        }
        return true;
    }
    return funcs_.Add(upper, callback);
}

bool TPasCalc::GetVar(std::string_view name, TVar& var) {
    std::string upper = TrimUpper(name);
    // The upper-cased name is stored in var.Name even when the lookup fails.
    var.Name = upper;
    if (const TVar* found = vars_.Find(upper)) {
        var.Value = found->Value;
        return true;
    }
    // Variables shadow element paths; without a host, any name that is not a variable fails.
    return host_ && host_->ReadPath(upper, vars_, var.Value);
}

bool TPasCalc::SetVar(const TVar& var) {
    // The name is upper-cased but not trimmed here. The write order is: existing variable, then
    // host path, then a new variable.
    std::string name = UpperAscii(var.Name);
    if (vars_.SetVarValue(name, var.Value)) return true;
    if (host_ && host_->WritePath(name, vars_, var.Value)) return true;
    return AddVar(TVar{name, var.Value});
}

bool TPasCalc::SetVarValue(std::string_view name, const TValue& value) {
    return vars_.SetVarValue(TrimUpper(name), value);
}

bool TPasCalc::AddVar(const TVar& var) {
    // A name that already exists counts as success, so AddVar never overwrites a value.
    if (vars_.Exists(var.Name)) return true;
    if (!IsValidName(var.Name)) return false;
    if (var.Name.find('.') != std::string::npos) {
        std::string descriptor = host_ ? host_->ElementDescriptor() : std::string();
        std::string event = host_ ? host_->EventName() : std::string();
        AppendLog("Add var " + var.Name + " (in " + descriptor + " " + event);
    }
    return vars_.AddQuiet(var);
}

// --- errors -------------------------------------------------------------------------

void TPasCalc::Reset() {
    // -1 means outside any block. Clearing errorCode_ lets the next SetError record its error
    // again.
    blockDepth_ = -1;
    pendingJump_ = 0;
    jumpLabel_.clear();
    errorCode_ = 0;
    errorMessage_.clear();
    errorText_.clear();
}

void TPasCalc::SetError(const std::string& message, const std::string& positionText, int32_t code) {
    // Only the first error of a run is kept and logged; later calls return here.
    if (errorCode_ != 0) return;
    errorCode_ = code;
    errorMessage_ = message;
    errorText_ = positionText;
    std::string descriptor = host_ ? host_->ElementDescriptor() : std::string();
    std::string event = host_ ? host_->EventName() : std::string();
    AppendLog(message + " (" + positionText + " in " + descriptor + ") " + event);
}

// The log is opened and closed for every line. A log that cannot be written
// loses the line; the game goes on.
void TPasCalc::AppendLog(const std::string& line) {
    // Without a host, the log is a relative "zorvik.err" in the current folder. Binary append mode
    // writes the CR LF line ending exactly as given.
    std::string path = host_ ? host_->ErrorLogPath() : std::string("zorvik.err");
    if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fwrite("\r\n", 1, 2, f);
        std::fclose(f);
    }
}

// --- preparing and running ------------------------------------------------------------

Program& TPasCalc::ProgramFor(std::string_view prepared) {
    // Keyed by the whole prepared text, so each text is decoded once. Programs are held through
    // unique_ptr, so the returned reference survives rehashing when other programs are added
    // later.
    auto it = programs_.find(std::string(prepared));
    if (it == programs_.end()) {
        auto program = std::make_unique<Program>();
        program->tokens = DecodePrepared(prepared);
        it = programs_.emplace(std::string(prepared), std::move(program)).first;
    }
    return *it->second;
}

bool TPasCalc::Evaluate(std::string_view prepared, TVar& result) {
    Program& p = ProgramFor(prepared);
    return Runner(*this).Evaluate(p, p.All(), result);
}

std::string TPasCalc::Prepare(std::string_view source) {
    // Clearing the routine table first means the duplicate-name check at 368 sees only this
    // script's declarations.
    Reset();
    procs_.Clear();
    std::string text;
    // Text already carrying kPreparedMarker is not compiled again.
    if (source.find(kPreparedMarker) != std::string_view::npos) {
        text = std::string(source);
    } else {
        // Only the most recent source and its translation are cached, so alternating between two
        // sources compiles each of them every time.
        if (source != cachedSource_) {
            cachedSource_ = std::string(source);
            cachedTranslation_ = Compile(source);
        }
        text = cachedTranslation_;
    }
    std::string main;
    PrepareProgram(ProgramFor(text), main, 0);
    return main;
}

// program -> statement { ";" statement }, where routine declarations and
// file inclusions are taken out and the other statements kept, each with a ";".
void TPasCalc::PrepareProgram(Program& p, std::string& main, int includeDepth) {
    Runner run(*this);
    const Token* base = p.tokens.data();
    const uint32_t end = static_cast<uint32_t>(p.tokens.size());
    uint32_t pos = 0;
    // ExtractStatement consumes the stop word, so the ";" is re-appended to each kept statement at
    // 418.
    static const Token kSemicolon{Tok::Semicolon, ";"};
    for (;;) {
        calc_detail::Extracted x = calc_detail::ExtractStatement(p, pos, end, Tok::Semicolon);
        if (!x.found) return;
        // An extraction error is recorded, but the statement is still processed.
        if (x.errorCode != 0) run.Error(p, x.range, x.errorMessage, x.errorCode);
        const Range r = x.range;
        const Tok first = r.Empty() ? Tok::None : p.tokens[r.b].code;

        if (first == Tok::Procedure || first == Tok::Function) {
            uint32_t i = r.b + 1;
            // Each of these returns stops preparing the rest of the program; what was already
            // placed in main is kept.
            if (i >= r.e || p.tokens[i].code != Tok::Ident) return run.Error(p, r, "Invalid procedure name", 4);
            TProcedure proc;
            proc.Name = p.tokens[i].text;
            proc.IsFunction = first == Tok::Function;
            if (procs_.Find(proc.Name)) return run.Error(p, r, "Duplicate procedure name", 24);
            if (++i >= r.e || p.tokens[i].code != Tok::LParen) return run.Error(p, r, "( expected", 2);
            ++i;
            for (;;) {
                if (i < r.e && p.tokens[i].code == Tok::RParen) break;
                if (i >= r.e || p.tokens[i].code != Tok::Ident) return run.Error(p, r, "Invalid function call", 7);
                // For "function F(A, B)", Params becomes "A\r\nB".
                if (!proc.Params.empty()) proc.Params += "\r\n";
                proc.Params += p.tokens[i].text;
                ++i;
                if (i < r.e && p.tokens[i].code == Tok::Comma) {
                    ++i;
                    continue;
                }
                if (i < r.e && p.tokens[i].code == Tok::RParen) break;
                return run.Error(p, r, "Invalid function call", 7);
            }
            // The routine's body is the next statement of the program.
            calc_detail::Extracted body = calc_detail::ExtractStatement(p, pos, end, Tok::Semicolon);
            if (body.errorCode != 0) run.Error(p, body.range, body.errorMessage, body.errorCode);
            if (body.found) proc.Body = EncodeTokens(base + body.range.b, base + body.range.e);
            // The result of Add is not checked, because duplicates were already refused at 368.
            procs_.Add(std::move(proc));
            continue;
        }

        if (first == Tok::Uses || first == Tok::Include) {
            const std::string word(TokenText(first));
            const Range nameRange{r.b + 1, r.e};
            const std::string nameText = JoinWithBlanks(base + nameRange.b, base + nameRange.e);
            TVar value;
            // The file name is an expression, so a variable or a concatenation works as well as a
            // literal.
            bool ok = run.Evaluate(p, nameRange, value);
            std::optional<std::string> file = ok ? value.Value.ToText() : std::nullopt;
            if (!file)
                return run.Error(p, r, "Invalid filename \"" + nameText + "\" in " + word + " statement", 1);
            // This caps nesting at kMaxIncludeDepth, 16 levels.
            if (includeDepth + 1 > calc_detail::kMaxIncludeDepth)
                return run.Error(p, r, "Too many nested USES and INCLUDE: \"" + nameText + "\"", 25);
            std::FILE* f = std::fopen(file->c_str(), "rb");
            if (!f)
                return run.Error(p, r, "Can't open file \"" + nameText + "\", error code " + std::to_string(errno), 25);
            std::string source;
            char buffer[65536];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) source.append(buffer, n);
            std::fclose(f);
            std::string included;
            // The included file is prepared into the same routine table. Only INCLUDE also splices
            // its remaining statements into main; USES contributes just its routines.
            PrepareProgram(ProgramFor(Compile(source)), included, includeDepth + 1);
            if (first == Tok::Include) main += included;
            continue;
        }

        main += EncodeTokens(base + r.b, base + r.e);
        EncodeToken(main, kSemicolon);
    }
}

bool TPasCalc::Run(std::string_view prepared) {
    Reset();
    procs_.Clear();
    // The cache is emptied only when no call or evaluation is in progress, because running code
    // holds Program references that clearing would destroy.
    if (callDepth_ == 0 && evalDepth_ == 0 && programs_.size() > kMaxCachedPrograms)
        programs_.clear();
    // The step budget counts from zero on each run.
    steps_ = 0;
    Program& p = ProgramFor(prepared);
    Runner(*this).ExecuteBlock(p, p.All());
    return errorCode_ == 0;
}

}  // namespace zorvik
