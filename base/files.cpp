/*
 * Turns Windows-style game names into real paths by walking them one component at a time from a
 * base directory. Each component is matched against a cached, name-sorted listing of the folder
 * reached so far. MatchCached tries the exact UTF-8 name, then the upper-cased code page form;
 * Match retries once with a fresh listing; Walk chains the matches. ReadWholeFile and
 * WriteFileAtomically then do the I/O on the resolved paths.
 */
#include "base/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/cp1251.h"

namespace zorvik {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDotComponent(std::string_view component) { return component == "." || component == ".."; }

// Splits a game name at either separator. Empty components (doubled or trailing
// separators) are dropped, as the Windows file API does.
std::vector<std::string_view> SplitComponents(std::string_view name) {
    std::vector<std::string_view> components;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || IsSeparator(name[i])) {
            if (i > start) components.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    return components;
}

// Joins a real directory path and an entry name; "" stands for the current directory.
std::string Join(const std::string& dir, std::string_view name) {
    std::string path = dir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

}  // namespace

// A failed listing is cached as nothing too, so the folder stays unlistable until Forget or a
// Match miss erases it. Sorting by on-disk name lets MatchCached binary-search the exact form.
const FileResolver::Entries* FileResolver::Listing(const std::string& dir) {
    auto cached = listings_.find(dir);
    if (cached != listings_.end()) return cached->second ? &*cached->second : nullptr;

    std::optional<Entries> entries;
    std::error_code error;
    std::filesystem::directory_iterator it(dir.empty() ? "." : dir, error);
    if (!error) {
        entries.emplace();
        // The error-code increment reports a failure in the middle of the listing instead of
        // throwing; the partial listing is then dropped and the folder counts as unlistable.
        for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
            Entry entry;
            entry.name = it->path().filename().string();
            // A name that is not valid UTF-8 or lies outside the code page can
            // only be found by an exact match, which a game name never gives.
            if (std::optional<std::string> cp1251 = Utf8ToCp1251(entry.name)) entry.folded = UpperCp1251(*cp1251);
            entries->push_back(std::move(entry));
        }
        if (error) {
            entries.reset();
        } else {
            std::sort(entries->begin(), entries->end(),
                      [](const Entry& a, const Entry& b) { return a.name < b.name; });
        }
    }
    auto [inserted, _] = listings_.emplace(dir, std::move(entries));
    return inserted->second ? &*inserted->second : nullptr;
}

std::optional<std::string> FileResolver::Match(const std::string& dir, std::string_view component) {
    // A NUL would cut the real path short when it reaches the system.
    if (component.find('\0') != std::string_view::npos) return std::nullopt;
    if (std::optional<std::string> found = MatchCached(dir, component)) return found;
    // The cached listing may predate the file: look once more at that folder.
    listings_.erase(dir);
    return MatchCached(dir, component);
}

std::optional<std::string> FileResolver::MatchCached(const std::string& dir, std::string_view component) {
    const Entries* entries = Listing(dir);
    if (!entries) return std::nullopt;

    std::string exact = Cp1251ToUtf8(component);
    auto byName = std::lower_bound(entries->begin(), entries->end(), exact,
                                   [](const Entry& entry, const std::string& name) { return entry.name < name; });
    if (byName != entries->end() && byName->name == exact) return Join(dir, byName->name);

    // A non-empty component never folds to "", so names without a code page form are skipped. The
    // first fold match in byte order wins: for "Save.dat" with entries "SAVE.DAT" and "save.dat",
    // "SAVE.DAT" is taken because upper-case letters sort first.
    std::string folded = UpperCp1251(component);
    auto byFold = std::find_if(entries->begin(), entries->end(),
                               [&](const Entry& entry) { return entry.folded == folded; });
    if (byFold != entries->end()) return Join(dir, byFold->name);
    return std::nullopt;
}

std::optional<std::string> FileResolver::Walk(std::string start, const std::vector<std::string_view>& components) {
    std::string path = std::move(start);
    for (std::string_view component : components) {
        // Dot components are joined literally, not matched, once the current path lists as a
        // directory. Later components are then matched in a path such as "base/A/..", which is
        // listed and cached under that literal string.
        if (IsDotComponent(component)) {
            if (!Listing(path)) return std::nullopt;
            path = Join(path, component);
            continue;
        }
        std::optional<std::string> next = Match(path, component);
        if (!next) return std::nullopt;
        path = std::move(*next);
    }
    return path;
}

std::optional<std::string> FileResolver::Resolve(std::string_view gameName, const std::string& realBase) {
    bool absolute = !gameName.empty() && IsSeparator(gameName.front());
    std::vector<std::string_view> components = SplitComponents(gameName);
    if (components.empty()) return absolute ? std::optional<std::string>("/") : std::nullopt;
    return Walk(absolute ? "/" : realBase, components);
}

std::optional<std::string> FileResolver::ResolveForWrite(std::string_view gameName, const std::string& realBase) {
    if (gameName.empty() || IsSeparator(gameName.back())) return std::nullopt;
    bool absolute = IsSeparator(gameName.front());
    std::vector<std::string_view> components = SplitComponents(gameName);
    std::string_view name = components.back();
    if (IsDotComponent(name) || name.find('\0') != std::string_view::npos) return std::nullopt;
    components.pop_back();

    std::optional<std::string> dir = Walk(absolute ? "/" : realBase, components);
    // Walk returns `start` unchanged for a bare name, so the folder is listed here to confirm that
    // it exists and is a directory.
    if (!dir || !Listing(*dir)) return std::nullopt;
    // Reusing a match that ignores case makes the write replace that file rather than add a second
    // name that differs only in case.
    if (std::optional<std::string> existing = Match(*dir, name)) return existing;
    return Join(*dir, Cp1251ToUtf8(name));
}

void FileResolver::Forget() { listings_.clear(); }

std::optional<std::string> ReadWholeFile(const std::string& realPath) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(realPath.c_str(), "rb"), &std::fclose);
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
    // A directory opens fine on Linux; the read is what fails.
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

bool WriteFileAtomically(const std::string& realPath, std::string_view bytes) {
    // The counter, together with the process id, gives each attempt a fresh temporary name, also
    // across threads writing the same path.
    static std::atomic<unsigned> serial{0};

    std::string temp;
    int fd = -1;
    // O_EXCL never reuses an existing file. EEXIST moves on to the next name, up to 16 tries, and
    // any other error ends the write at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = realPath + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = true;
    // Partial writes resume at `done` and EINTR retries. A zero-byte write counts as failure, so
    // the loop cannot spin.
    for (std::size_t done = 0; ok && done < bytes.size();) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) ok = false;
        else done += static_cast<std::size_t>(wrote);
    }
    // The replacement keeps the permissions of the file it replaces.
    struct stat old;
    // Only the permission bits are copied, and only from an existing regular file; otherwise the
    // mode is 0666 less the umask.
    if (ok && ::stat(realPath.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
    if (::close(fd) != 0) ok = false;
    // rename swaps the file in one step, so readers see either the old or the new contents. It
    // waits for a successful close, since close can report write errors.
    if (ok && std::rename(temp.c_str(), realPath.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace zorvik
