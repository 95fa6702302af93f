// Runs the archive and font subcommands in-process, the way zorvik-tool's
// main does, capturing what they print.
#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/commands.h"

namespace zorvik::test {

struct ToolRun {
    int status = 0;
    std::string out;
    std::string err;
};

// `args` as typed after "zorvik-tool". Command-line errors come back as
// status 2 with CLI11's message, as the tool's main reports them.
inline ToolRun RunTool(const std::vector<std::string>& args) {
    CLI::App app{"zorvik-tool"};
    app.require_subcommand(1);
    int exitCode = 0;
    AddArchiveCommand(app, exitCode);
    AddFontCommand(app, exitCode);

    std::vector<const char*> argv = {"zorvik-tool"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* oldErr = std::cerr.rdbuf(err.rdbuf());
    ToolRun run;
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
        run.status = exitCode;
    } catch (const CLI::ParseError& e) {
        err << e.what();
        run.status = 2;
    }
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    run.out = out.str();
    run.err = err.str();
    return run;
}

}  // namespace zorvik::test
