// zorvik-tool: the authoring tool. Exit status 0 on success, 1 when an input
// or output fails (the message names the file), 2 for a wrong command line.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "base/files.h"
#include "scene/gamefile.h"
#include "tools/commands.h"
#include "tools/game_source.h"
#include "tools/script_commands.h"

namespace {

// Status 1 is also what Pack returns itself after a packing error, so every input or output
// failure shares it.
constexpr int kInputFailed = 1;
constexpr int kUsageError = 2;

// Prefixes the tool's name, writes the message to standard error and hands back status 1, so
// callers can end with `return Fail(error)`.
int Fail(const std::string& message) {
    std::cerr << "zorvik-tool: " << message << "\n";
    return kInputFailed;
}

// The reason of the last failed file call, for a message.
std::string Reason() { return errno ? std::string(": ") + std::strerror(errno) : std::string(); }

std::optional<std::string> ReadInput(const std::string& path, std::string& error) {
    // Cleared first so that Reason() reports only a cause set by this read, not an errno left over
    // from an earlier call.
    errno = 0;
    std::optional<std::string> bytes = zorvik::ReadWholeFile(path);
    if (!bytes) error = "cannot read " + path + Reason();
    return bytes;
}

// Fills `error` for either failure: an unreadable file (from ReadInput) or bytes that
// ParseGameFile rejects, with the parser's message after the path.
std::optional<zorvik::GameNode> ReadGame(const std::string& path, std::string& error) {
    std::optional<std::string> bytes = ReadInput(path, error);
    if (!bytes) return std::nullopt;
    std::string parseError;
    std::optional<zorvik::GameNode> root = zorvik::ParseGameFile(*bytes, parseError);
    if (!root) error = path + ": not a valid game file: " + parseError;
    return root;
}

// Writes to the file (atomically), or to standard output when `path` is empty.
bool WriteOutput(const std::string& path, std::string_view bytes, std::string& error) {
    if (path.empty()) {
        // The flush makes a buffered write that fails show up here, where it can still become the
        // exit status.
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0) return true;
        error = "cannot write to standard output" + Reason();
        return false;
    }
    errno = 0;
    if (zorvik::WriteFileAtomically(path, bytes)) return true;
    error = "cannot write " + path + Reason();
    return false;
}

int Unpack(const std::string& gamePath, const std::string& outPath) {
    std::string error;
    std::optional<zorvik::GameNode> root = ReadGame(gamePath, error);
    // The write is tried only once the game has parsed; whichever step fails leaves its message in
    // `error`.
    if (!root || !WriteOutput(outPath, zorvik::UnpackToYaml(*root), error)) return Fail(error);
    return 0;
}

int Pack(const std::string& sourcePath, const std::string& outPath) {
    std::string error;
    std::optional<std::string> text = ReadInput(sourcePath, error);
    if (!text) return Fail(error);
    std::optional<zorvik::GameNode> root = zorvik::PackFromYaml(*text, sourcePath, error);
    if (!root) {
        // "FILE:LINE:COLUMN: message" at the start of the line, as editors expect.
        std::cerr << error << "\n";
        return kInputFailed;
    }
    // Reached only after packing succeeded, so a source with errors never touches the output file.
    if (!WriteOutput(outPath, zorvik::WriteGameFile(*root), error)) return Fail(error);
    return 0;
}

int Tree(const std::string& gamePath) {
    std::string error;
    std::optional<zorvik::GameNode> root = ReadGame(gamePath, error);
    // The listing always goes to standard output; the empty path selects it in WriteOutput.
    if (!root || !WriteOutput("", zorvik::TreeListing(*root), error)) return Fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Script functions take date, time, number and currency styles from the user's locale.
    std::setlocale(LC_ALL, "");
    CLI::App app{"zorvik-tool: the authoring tool for zorvik games.", "zorvik-tool"};
    // Exactly one subcommand: none or two is a parse error, which ends with status 2 below.
    app.require_subcommand(1);
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return "zorvik-tool: " + std::string(e.what()) + "\nRun 'zorvik-tool --help' for more information.\n";
    });

    std::string unpackGame, unpackOut;
    CLI::App* unpack =
        app.add_subcommand("unpack", "Write a game file's element tree as an editable game source (UTF-8 YAML).");
    unpack->add_option("GAME", unpackGame, "The game file to read.")->required();
    unpack->add_option("-o,--output", unpackOut, "The YAML file to write (default: standard output).");

    std::string packSource, packOut;
    CLI::App* pack = app.add_subcommand(
        "pack", "Make a game file from a game source. Properties left out take their initial values.");
    pack->add_option("SOURCE", packSource, "The game source (YAML) to read.")->required();
    pack->add_option("-o,--output", packOut, "The game file to write; it is replaced only when packing succeeds.")
        ->required();

    std::string treeGame;
    CLI::App* tree = app.add_subcommand(
        "tree", "List a game file's elements, one line each: depth, class, Key, Id, position, Order and scripts.");
    tree->add_option("GAME", treeGame, "The game file to read.")->required();

    // These set `exitCode` from their own callbacks while the command line is parsed.
    int exitCode = 0;
    // Unlike unpack, pack and tree, these run their work inside app.parse and leave the status in
    // `exitCode`.
    zorvik::AddArchiveCommand(app, exitCode);
    zorvik::AddFontCommand(app, exitCode);
    zorvik::AddScriptCommand(app, exitCode);
    zorvik::AddCheckCommand(app, exitCode);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help text or the error message; it returns 0 for a help request, and
        // every other parse failure becomes status 2.
        return app.exit(e) == 0 ? 0 : kUsageError;
    }

    // These three have no callbacks, so they are dispatched here after parsing; with exactly one
    // subcommand at most one test holds, and otherwise the status a callback set is returned.
    if (unpack->parsed()) return Unpack(unpackGame, unpackOut);
    if (pack->parsed()) return Pack(packSource, packOut);
    if (tree->parsed()) return Tree(treeGame);
    return exitCode;
}
