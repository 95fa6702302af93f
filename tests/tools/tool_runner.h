// Runs the built zorvik-tool as a program, from a given folder, and collects
// its exit status and output.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/files.h"

namespace zorvik::testing {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// `args` is passed to the shell as it is; the outputs land in `folder`.
inline ToolRun RunTool(const std::string& args, const std::filesystem::path& folder) {
    std::string command = "cd '" + folder.string() + "' && " + std::string(ZORVIK_TOOL_PATH) + " " + args + " >'" +
                          (folder / "stdout").string() + "' 2>'" + (folder / "stderr").string() + "'";
    int raw = std::system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadWholeFile((folder / "stdout").string()).value_or("");
    run.err = ReadWholeFile((folder / "stderr").string()).value_or("");
    return run;
}

}  // namespace zorvik::testing
