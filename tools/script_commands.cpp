/*
 * Implements the `script` and `check` subcommands, whose work runs from CLI11 callbacks during
 * parsing. `script` reads one text from a file or standard input, prepares and runs it in a fresh
 * engine's current interpreter, then prints the variables through VariableListing, KindName and
 * ValueText. `check` parses a game file, gives the engine's database the game's folder and
 * language, and lets Checker walk the element tree, preparing each non-empty script property with
 * one interpreter bound to SilentHost and printing each failure under its PathOf path.
 */
#include "tools/script_commands.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <filesystem>
#include <memory>
#include <optional>

#include "base/files.h"
#include "scene/classes.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/gamefile.h"
#include "scriptlib/pool.h"

namespace zorvik {

namespace {

// The listing's lower-case kind name; a value outside the enumeration also reads as empty.
const char* KindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Empty: return "empty";
        case ValueKind::Integer: return "integer";
        case ValueKind::Byte: return "byte";
        case ValueKind::ShortInt: return "shortint";
        case ValueKind::SmallInt: return "smallint";
        case ValueKind::Word: return "word";
        case ValueKind::Int64: return "int64";
        case ValueKind::Real: return "real";
        case ValueKind::Boolean: return "boolean";
        case ValueKind::String: return "string";
        case ValueKind::Date: return "date";
        case ValueKind::Element: return "element";
    }
    return "empty";
}

// Text with the bytes that would break a line or a column escaped.
std::string Escaped(const std::string& text) {
    std::string out;
    // A backslash is doubled so every escape reads back unambiguously; other bytes below 32 become
    // \xHH (byte 1 gives \x01), while DEL and bytes from 0x80 up pass unchanged.
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (u < 32) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", u);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

// Renders the VALUE column: integer kinds by IntBits, Boolean as TRUE for any nonzero word, an
// element by its id, and a string escaped so a tab or line feed cannot split the line.
std::string ValueText(const TValue& v) {
    switch (v.Kind()) {
        case ValueKind::Empty: return {};
        case ValueKind::Real:
        case ValueKind::Date: {
            // As printf's "%.17g" writes it in the C locale.
            char buf[64];
            // to_chars ignores the locale main sets, so the decimal point stays a dot; with 17
            // digits 0.1 prints as 0.10000000000000001, and a failed conversion gives an empty
            // text.
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.RealBits(), std::chars_format::general, 17);
            return std::string(buf, ec == std::errc() ? end : buf);
        }
        case ValueKind::Boolean: return v.IntBits() ? "TRUE" : "FALSE";
        case ValueKind::String: return Escaped(v.Text());
        case ValueKind::Element: return std::to_string(v.ElementId());
        default: return std::to_string(v.IntBits());
    }
}

int ToolError(const std::string& message) {
    std::cerr << "zorvik-tool: " << message << "\n";
    return 1;
}

// An empty name or "-" reads all of standard input. The seed is set before preparation, so the
// whole run draws from the seeded state.
int RunScript(const std::string& file, std::optional<uint32_t> seed) {
    std::string source;
    if (file.empty() || file == "-") {
        source.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::optional<std::string> text = ReadWholeFile(file);
        if (!text) return ToolError("cannot read " + file);
        source = std::move(*text);
    }
    Engine engine;
    InterpreterPool pool(engine);
    if (seed) engine.random.Seed(*seed);
    TPasCalc& calc = pool.Current();
    std::string prepared = calc.Prepare(source);
    // Taken before Run, so a preparation error still gives status 1 whatever Run returns.
    const bool prepareFailed = calc.ErrorCode() != 0;
    // Cleared between Prepare and Run, so the listing shows only what is in the list after Run.
    calc.Variables().Clear();
    const bool ok = calc.Run(prepared);
    std::cout << VariableListing(calc.Variables());
    std::cout.flush();
    return ok && !prepareFailed ? 0 : 1;
}

// The element's path as scripts write it: "ZORDB" and the Ids below it; an
// element without an Id shows its position among its siblings.
std::string PathOf(const std::vector<std::string>& ids) {
    // Joins with dots, e.g. {"Menu", "[2]"} gives ZORDB.Menu.[2]; the bracketed form is made by
    // Checker::Visit.
    std::string path = "ZORDB";
    for (const std::string& id : ids) path += "." + id;
    return path;
}

// One walk over the tree: `calc` is reused for every script, `scripts` counts the non-empty script
// properties prepared and `errors` those whose preparation failed.
struct Checker {
    TZorDB& db;
    TPasCalc calc;
    int scripts = 0;
    int errors = 0;

    void Visit(const GameNode& node, const TZorClass& cls, std::vector<std::string>& ids) {
        // Bounded by both the class's properties and the node's values, so a node holding fewer
        // values than its class lists is read only as far as it goes.
        for (size_t i = 0; i < cls.props.size() && i < node.values.size(); ++i) {
            const PropDef& prop = cls.props[i];
            if (!prop.IsScript() || node.values[i].s.empty()) continue;
            ++scripts;
            calc.Prepare(db.TranslateScript(node.values[i].s));
            if (calc.ErrorCode() == 0) continue;
            ++errors;
            const int key = node.values[static_cast<size_t>(cls.IndexOf("Key"))].i;
            std::cout << PathOf(ids) << " " << cls.name << " Key=" << key << " " << prop.name << ": "
                      << calc.ErrorMessage() << " (" << calc.ErrorText() << ")\n";
        }
        for (size_t c = 0; c < node.children.size(); ++c) {
            const GameNode& child = node.children[c];
            // Kept opaque blocks and classes FindClass does not know are skipped with their
            // subtrees, yet still count in the sibling position `c`.
            const TZorClass* childClass = child.opaqueBlock ? nullptr : FindClass(child.className);
            if (!childClass) continue;
            const std::string& id = child.values[static_cast<size_t>(childClass->IndexOf("Id"))].s;
            // An element without an Id gets its 1-based position among all siblings, e.g. the
            // third child is "[3]".
            ids.push_back(id.empty() ? "[" + std::to_string(c + 1) + "]" : id);
            Visit(child, *childClass, ids);
            ids.pop_back();
        }
    }
};

// Preparation errors are reported here; the check writes nothing into the game's folder.
class SilentHost : public ScriptHost {
public:
    bool ReadPath(std::string_view, const TVarList&, TValue&) override { return false; }
    bool WritePath(std::string_view, const TVarList&, const TValue&) override { return false; }
    std::string TranslateKey(std::string_view) override { return {}; }
    std::string ErrorLogPath() override { return "/dev/null"; }
    std::string ElementDescriptor() override { return {}; }
    std::string EventName() override { return {}; }
};

int CheckGame(const std::string& gamePath) {
    std::optional<std::string> bytes = ReadWholeFile(gamePath);
    if (!bytes) return ToolError("cannot read " + gamePath);
    std::string parseError;
    std::optional<GameNode> root = ParseGameFile(*bytes, parseError);
    if (!root) return ToolError(gamePath + ": not a valid game file: " + parseError);

    // Scripts are prepared as the player prepares them: translated with the
    // game's language table first. Only the language table is opened.
    Engine engine;
    TZorDB& db = engine.DB();
    std::error_code ec;
    // The error_code overload does not throw; on failure the path is empty, and so is the game
    // folder set here.
    db.SetGameDir(std::filesystem::absolute(gamePath, ec).parent_path().string());
    // The language is read from the root at TZorDB's index of Lang, whatever class the root names.
    db.SetLang(root->values[static_cast<size_t>(DBClass().IndexOf("Lang"))].s);

    SilentHost host;
    Checker checker{db, {}};
    checker.calc.SetHost(&host);
    RegisterScriptLibrary(checker.calc);
    std::vector<std::string> ids;
    checker.Visit(*root, DBClass(), ids);
    std::cout << checker.scripts << " scripts checked, " << checker.errors << " with errors\n";
    return checker.errors == 0 ? 0 : 1;
}

}  // namespace

// One line per variable, e.g. a string variable S holding a, tab, b reads as S, tab, string, tab,
// then a\tb.
std::string VariableListing(const TVarList& variables) {
    std::string out;
    for (const TVar& v : variables) {
        out += v.Name;
        out += '\t';
        out += KindName(v.Value.Kind());
        out += '\t';
        out += ValueText(v.Value);
        out += '\n';
    }
    return out;
}

CLI::App* AddScriptCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "script",
        "Run one script in a fresh engine with no game and print its variables as NAME<TAB>KIND<TAB>VALUE. "
        "Exit status 1 when a script error was recorded (its line is in zorvik.err in the current folder).");
    // The option targets live in shared pointers because CLI11 writes to them during parsing,
    // after this function has returned; the callback holds copies of the pointers.
    auto file = std::make_shared<std::string>();
    auto seed = std::make_shared<std::optional<uint32_t>>();
    cmd->add_option("FILE", *file, "The script text to run; - or nothing reads standard input.");
    cmd->add_option_function<uint32_t>(
        "--seed", [seed](uint32_t n) { *seed = n; }, "Set the random generator's state before the run.");
    cmd->callback([&exitCode, file, seed] { exitCode = RunScript(*file, *seed); });
    return cmd;
}

CLI::App* AddCheckCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "check", "Prepare every event script of a game and list each preparation error with the element's "
                 "path, class, Key and property. Exit status 1 if there is any.");
    auto game = std::make_shared<std::string>();
    cmd->add_option("GAME", *game, "The game file to check.")->required();
    cmd->callback([&exitCode, game] { exitCode = CheckGame(*game); });
    return cmd;
}

}  // namespace zorvik
