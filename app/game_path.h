// Finding the game file when the command line names none.
#pragma once

#include <string>

namespace zorvik {

// The game file for a program at `programPath`:
// 1. the program's path with its last four characters (normally the dot and
//    the extension) replaced by ".zorf", if that file exists;
// 2. else the first "*.zorf" (by name, extension in any letter case) in the
//    program's folder;
// 3. else section "Main" key "Path" of "ZorMaker.ini", looked for beside the
//    program and then in the current folder; a relative path there is taken
//    from the folder of that file. Empty when nothing names a game.
std::string FindGameFile(const std::string& programPath);

// The running program's own file.
std::string ProgramPath(const char* argv0);

}  // namespace zorvik
