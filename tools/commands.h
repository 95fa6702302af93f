// The subcommands for resource archives and bitmap fonts. Each Add function
// adds its subcommand to the tool's command line and returns it; when the
// subcommand runs, `exitCode` receives 0, 1 (an input or output failed; the
// message on standard error, "zorvik-tool: ...", names the file) or 2 (a
// wrong command line).
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "media/archive_file.h"

namespace zorvik {

// archive create OUT FILES... [--type N] [--name-from-path]
// archive list FILE
// archive extract FILE [NAME...] [-o DIR]
CLI::App* AddArchiveCommand(CLI::App& app, int& exitCode);

// font TTF --size PX --name NAME [--first 32] [--last 255] [--codepage 1251] --archive FILE
CLI::App* AddFontCommand(CLI::App& app, int& exitCode);

// --- shared by both commands (archive_command.cpp) ---------------------------

// Prints "zorvik-tool: message" to standard error and returns `status`.
int ToolFail(const std::string& message, int status = 1);

// Every record of an archive file; nothing, with `error` naming the file and
// the fault, when it cannot be read or is no well-formed archive.
std::optional<std::vector<ArchiveRecord>> ReadArchiveFile(const std::string& path, std::string& error);
// Writes the archive so that the old file stays whole until the new one is complete.
bool WriteArchiveFile(const std::string& path, const std::vector<ArchiveRecord>& records, std::string& error);

}  // namespace zorvik
