/*
 * Finds the game file from the program's location in three steps and reports the running program's
 * own path. FindGameFile tries a sibling file with the extension swapped, then scans the program's
 * folder, then reads an ini file beside the program or in the current folder. Every filesystem
 * call here takes an error_code, so an unreadable folder or a missing file gives an empty result
 * instead of an exception.
 */
#include "app/game_path.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "base/cp1251.h"
#include "base/ini.h"

namespace zorvik {

namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Sorting makes the choice independent of directory order: with "b.ZORF" and "a.zorf" present,
// "a.zorf" wins. A name must be longer than ".zorf" itself, and an iteration error ends the scan
// with the names collected so far.
std::string FirstZorfIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() > 5 && UpperAscii(name.substr(name.size() - 5)) == ".ZORF" && IsFile(it->path()))
            names.push_back(name);
    }
    if (names.empty()) return {};
    std::sort(names.begin(), names.end());
    return (folder / names.front()).string();
}

// "Main"/"Path" of the first "ZorMaker.ini" found; the value is code page 1251
// text with Windows separators.
std::string PathFromIni(const fs::path& programFolder) {
    // The first ini file that exists decides: one beside the program with an empty Path returns
    // nothing, even if the current folder holds another.
    for (const fs::path& folder : {programFolder, fs::current_path()}) {
        const fs::path ini = folder / "ZorMaker.ini";
        if (!IsFile(ini)) continue;
        std::string value = IniTable::FromFile(ini.string()).ReadString("Main", "Path", "");
        if (value.empty()) return {};
        std::string path = Cp1251ToUtf8(value);
        std::replace(path.begin(), path.end(), '\\', '/');
        fs::path p(path);
        return (p.is_absolute() ? p : folder / p).lexically_normal().string();
    }
    return {};
}

}  // namespace

std::string FindGameFile(const std::string& programPath) {
    // The last four characters go whatever they are: a program without an
    // extension loses the end of its name.
    std::string beside = programPath.substr(0, programPath.size() >= 4 ? programPath.size() - 4 : 0) + ".zorf";
    if (IsFile(beside)) return beside;
    fs::path folder = fs::path(programPath).parent_path();
    if (folder.empty()) folder = ".";
    if (std::string found = FirstZorfIn(folder); !found.empty()) return found;
    return PathFromIni(folder);
}

std::string ProgramPath(const char* argv0) {
    std::error_code ec;
    // On Linux this link gives the real binary; when it cannot be read, argv0 is made absolute
    // against the current folder instead.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.string();
    return fs::absolute(argv0 ? argv0 : "", ec).string();
}

}  // namespace zorvik
