// The subcommands that run and check scripts. Each Add function adds its
// subcommand and returns it; when it runs, `exitCode` receives its status.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "script/value.h"
#include "script/varlist.h"

namespace zorvik {

// script [--seed N] [FILE|-]: runs one script text in a fresh engine with no
// game and prints its variables; exit status 1 when a script error was recorded.
CLI::App* AddScriptCommand(CLI::App& app, int& exitCode);

// check GAME.zorf: prepares every event script of a game and lists each
// preparation error; exit status 1 if there is any.
CLI::App* AddCheckCommand(CLI::App& app, int& exitCode);

// "NAME<TAB>KIND<TAB>VALUE" lines, one per variable in list order.
std::string VariableListing(const TVarList& variables);

}  // namespace zorvik
