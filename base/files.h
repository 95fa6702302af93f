// The one place where file names from a game become real paths.
//
// Game names are Windows-style: backslashes or slashes as separators, any
// letter case, code page 1251 bytes. The game folder itself is kept upper-cased
// by the engine. On a case-sensitive file system every component is matched
// against the directory's entries ignoring case (an exact match wins; among
// several case-insensitive matches the first in byte order is taken).
// Directory listings are cached until `Forget`; a name not found in a cached
// listing makes that folder be read again once.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

class FileResolver {
public:
    // The real path of an existing file or directory, or nothing. A relative
    // name starts at `realBase`, a real directory path ("" is the current one).
    std::optional<std::string> Resolve(std::string_view gameName, const std::string& realBase = "");

    // The real path to write to: the directory part must exist (resolved as
    // above); the last component is an existing entry matching ignoring case,
    // or the name as given (converted to UTF-8). Nothing when the directory is
    // missing or the name is empty.
    std::optional<std::string> ResolveForWrite(std::string_view gameName, const std::string& realBase = "");

    // Drops every cached listing (call after creating or removing files).
    void Forget();

private:
    struct Entry {
        std::string name;    // as on disk (UTF-8)
        std::string folded;  // upper-cased code page 1251 form; empty when the name has none
    };
    using Entries = std::vector<Entry>;  // sorted by name

    // The entries of a real directory ("" is the current one); nullptr when it
    // cannot be listed, which also tells that it is no directory.
    const Entries* Listing(const std::string& dir);
    // The path `dir` joined with the entry that `component` names, or nothing.
    // A miss reads the folder again before giving up, so files that appeared
    // since the listing was cached are found.
    std::optional<std::string> Match(const std::string& dir, std::string_view component);
    std::optional<std::string> MatchCached(const std::string& dir, std::string_view component);
    // Resolves every component of `components` from `start`; nothing when one is missing.
    std::optional<std::string> Walk(std::string start, const std::vector<std::string_view>& components);

    std::map<std::string, std::optional<Entries>> listings_;
};

// Reads a whole file. Nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& realPath);

// Writes a file so that a crash never leaves it half-written: the bytes go to
// a temporary file beside it, which is then renamed over the old one.
bool WriteFileAtomically(const std::string& realPath, std::string_view bytes);

}  // namespace zorvik
