// zorvik-tool archive: make, list and unpack resource archives.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

#include "base/cp1251.h"
#include "base/files.h"
#include "tools/commands.h"

namespace zorvik {

namespace {

// Appends the system's text for `errno` only when it is nonzero. Each caller sets `errno` to 0
// just before the call it reports on, so an error code left over from an earlier step is not
// shown.
std::string Reason() { return errno ? std::string(": ") + std::strerror(errno) : std::string(); }

// A record name given in UTF-8 (a file name or an argument), in code page 1251.
std::optional<std::string> RecordName(const std::string& utf8, std::string& error) {
    // Utf8ToCp1251 gives nothing when a character has no code page 1251 byte. The message then
    // quotes the UTF-8 name so the user sees what they typed.
    std::optional<std::string> name = Utf8ToCp1251(utf8);
    if (!name) error = "record name \"" + utf8 + "\" has characters that code page 1251 lacks";
    return name;
}

// The record name of an input file: its file name, or with `fromPath` its
// relative path with the game's backslashes.
std::optional<std::string> NameForFile(const std::string& file, bool fromPath, std::string& error) {
    std::filesystem::path path(file);
    if (!fromPath) return RecordName(path.filename().string(), error);
    // lexical_normal folds "." and "x/.." without touching the disk. For example,
    // "pics/../../door.png" becomes "../door.png" and is refused by the check below, because such
    // a name would climb out of the game folder.
    std::filesystem::path normal = path.lexically_normal();
    if (normal.is_absolute() || normal.empty() || *normal.begin() == "..") {
        error = "cannot name a record after " + file + ": give a path relative to the game folder";
        return std::nullopt;
    }
    // generic_string always uses '/', so "pics/door.png" becomes the record name "pics\door.png"
    // on every platform.
    std::string name = normal.generic_string();
    for (char& c : name)
        if (c == '/') c = '\\';
    return RecordName(name, error);
}

// Where a record is extracted to: its name's components under `dir`. Names
// that would leave the folder are refused.
std::optional<std::filesystem::path> ExtractPath(const std::filesystem::path& dir, const std::string& name) {
    std::filesystem::path path = dir;
    size_t start = 0;
    bool any = false;
    // The loop runs one step past the end, to i == size, so the last component is cut off as well.
    // For example, "pics\door.png" gives "pics" at the backslash and "door.png" at the end.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '\\' && name[i] != '/') continue;
        std::string component = name.substr(start, i - start);
        start = i + 1;
        // Doubled, leading or trailing separators give empty components, and these are skipped. So
        // "\\pics\\\\door.png" still lands at dir/pics/door.png.
        if (component.empty()) continue;
        // One bad component refuses the whole name rather than being dropped. This keeps
        // "a\..\..\x" from resolving anywhere outside `dir`.
        if (component == "." || component == ".." || component.find('\0') != std::string::npos) return std::nullopt;
        path /= Cp1251ToUtf8(component);
        any = true;
    }
    // A name made only of separators, or an empty name, has no component and would name `dir`
    // itself.
    if (!any) return std::nullopt;
    return path;
}

// The parsed arguments of "archive create". `type` is range-checked to 0–65535 by the option, so
// the uint16_t cast in Create loses nothing.
struct CreateArgs {
    std::string out;
    std::vector<std::string> files;
    int type = 0;
    bool nameFromPath = false;
};

// Packs the files in argument order and writes the archive only after every file has passed. The
// first failing file returns 1 and leaves OUT untouched.
int Create(const CreateArgs& args) {
    std::vector<ArchiveRecord> records;
    for (const std::string& file : args.files) {
        std::string error;
        std::optional<std::string> name = NameForFile(file, args.nameFromPath, error);
        if (!name) return ToolFail(error);
        // `records` and `args.files` grow in step, so the index of the clashing record is also the
        // index of the file that produced it.
        int earlier = FindArchiveRecord(records, *name);
        if (earlier >= 0)
            return ToolFail("two files make the record name \"" + Cp1251ToUtf8(*name) + "\": " +
                            args.files[static_cast<size_t>(earlier)] + " and " + file);
        errno = 0;
        std::optional<std::string> bytes = ReadWholeFile(file);
        if (!bytes) return ToolFail("cannot read " + file + Reason());
        if (bytes->empty()) return ToolFail(file + " is empty: the engine cannot read an empty record");
        // A file over INT32_MAX / 2 bytes (about 1 GiB) is refused here, before it is compressed.
        if (bytes->size() > static_cast<size_t>(INT32_MAX) / 2) return ToolFail(file + " is too large for an archive");
        records.push_back(PackRecord(std::move(*name), static_cast<uint16_t>(args.type), *bytes));
    }
    std::string error;
    if (!WriteArchiveFile(args.out, records, error)) return ToolFail(error);
    return 0;
}

// Prints one tab-separated line per record in archive order. The flush and the stream check turn a
// failed write to standard output into exit status 1.
int List(const std::string& file) {
    std::string error;
    std::optional<std::vector<ArchiveRecord>> records = ReadArchiveFile(file, error);
    if (!records) return ToolFail(error);
    for (const ArchiveRecord& r : *records) {
        std::cout << Cp1251ToUtf8(r.name) << '\t' << r.header.type << '\t' << r.header.unpackedSize << '\t'
                  << r.header.storedSize << (r.header.Enciphered() ? "\tenciphered" : "") << '\n';
    }
    std::cout.flush();
    return std::cout ? 0 : ToolFail("cannot write to standard output");
}

// `names` empty means every record; `dir` defaults to the current folder.
struct ExtractArgs {
    std::string file;
    std::vector<std::string> names;
    std::string dir = ".";
};

// Keeps going past a failed record. Each failure prints its message and sets status to 1, so the
// other records are still written, and 0 is returned only when all of them succeed.
int Extract(const ExtractArgs& args) {
    std::string error;
    std::optional<std::vector<ArchiveRecord>> records = ReadArchiveFile(args.file, error);
    if (!records) return ToolFail(error);

    std::vector<size_t> chosen;
    int status = 0;
    if (args.names.empty()) {
        for (size_t i = 0; i < records->size(); ++i) chosen.push_back(i);
    }
    for (const std::string& wanted : args.names) {
        // A name with characters that code page 1251 lacks cannot match any record, so it is
        // reported as missing. RecordName's message is not shown in that case.
        std::optional<std::string> name = RecordName(wanted, error);
        int index = name ? FindArchiveRecord(*records, *name) : -1;
        if (index < 0) {
            status = ToolFail(args.file + " has no record \"" + wanted + "\"");
            continue;
        }
        chosen.push_back(static_cast<size_t>(index));
    }

    for (size_t index : chosen) {
        const ArchiveRecord& record = (*records)[index];
        const std::string shown = Cp1251ToUtf8(record.name);
        // Record names come from the archive file itself, so they pass through ExtractPath before
        // any folder is made.
        std::optional<std::filesystem::path> path = ExtractPath(args.dir, record.name);
        if (!path) {
            status = ToolFail("record \"" + shown + "\" of " + args.file + " names no file inside the output folder");
            continue;
        }
        // UnpackRecordData gives nothing for an enciphered record or one whose data does not
        // unpack to the header's size. The header flag picks which of the two the message names.
        std::optional<std::string> bytes = UnpackRecordData(record.header, record.stored);
        if (!bytes) {
            status = ToolFail("record \"" + shown + "\" of " + args.file +
                              (record.header.Enciphered() ? " is enciphered" : " does not unpack to its stated size"));
            continue;
        }
        std::error_code ec;
        // An error here is not reported on its own; if the folder is missing, the write below
        // fails and reports the path.
        std::filesystem::create_directories(path->parent_path(), ec);
        errno = 0;
        if (!WriteFileAtomically(path->string(), *bytes)) status = ToolFail("cannot write " + path->string() + Reason());
    }
    return status;
}

}  // namespace

// Prefixes every message with the tool's name. It returns `status` (1 by default) so callers can
// write `return ToolFail(...)`.
int ToolFail(const std::string& message, int status) {
    std::cerr << "zorvik-tool: " << message << "\n";
    return status;
}

std::optional<std::vector<ArchiveRecord>> ReadArchiveFile(const std::string& path, std::string& error) {
    errno = 0;
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) {
        error = "cannot read " + path + Reason();
        return std::nullopt;
    }
    std::string fault;
    // A parse fault is prefixed with the path; a read failure instead carries the system's reason.
    std::optional<std::vector<ArchiveRecord>> records = ParseArchive(*bytes, fault);
    if (!records) error = path + ": " + fault;
    return records;
}

bool WriteArchiveFile(const std::string& path, const std::vector<ArchiveRecord>& records, std::string& error) {
    std::string bytes = WriteArchive(records);
    // The whole archive is built in memory first, so its size can be checked before the old file
    // is touched.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = "cannot write " + path + ": an archive holds at most 2 GiB";
        return false;
    }
    errno = 0;
    if (WriteFileAtomically(path, bytes)) return true;
    error = "cannot write " + path + Reason();
    return false;
}

// The argument structs live in shared_ptrs held by the callbacks, so they outlive this function
// while CLI11 fills them during parsing. `exitCode` must outlive parsing too.
// require_subcommand(1) makes a bare "archive" a command-line error.
CLI::App* AddArchiveCommand(CLI::App& app, int& exitCode) {
    CLI::App* archive = app.add_subcommand("archive", "Make, list and unpack resource archives (\"ASDb\" files).");
    archive->require_subcommand(1);

    auto create = std::make_shared<CreateArgs>();
    CLI::App* createCmd = archive->add_subcommand(
        "create", "Make an archive of files, one compressed record each, named by file name (or path).");
    createCmd->add_option("OUT", create->out, "The archive to write; replaced only when it is complete.")->required();
    createCmd->add_option("FILES", create->files, "The files to store, in this order.")->required();
    createCmd->add_option("--type", create->type, "Record type of every record (3 is a font; default 0).")
        ->check(CLI::Range(0, 65535));
    createCmd->add_flag("--name-from-path", create->nameFromPath,
                        "Name each record by its relative path, with backslashes (\"pics\\door.png\").");
    // CLI11 runs the callback only after this subcommand's options have been parsed and checked.
    createCmd->callback([create, &exitCode] { exitCode = Create(*create); });

    auto list = std::make_shared<std::string>();
    CLI::App* listCmd = archive->add_subcommand(
        "list", "List an archive's records, one line each: name, type, unpacked size and stored size, "
                "separated by tabs, and \"enciphered\" for records the engine cannot read.");
    listCmd->add_option("FILE", *list, "The archive to read.")->required();
    listCmd->callback([list, &exitCode] { exitCode = List(*list); });

    auto extract = std::make_shared<ExtractArgs>();
    CLI::App* extractCmd = archive->add_subcommand(
        "extract", "Unpack records into files named by the records (backslashes become folders).");
    extractCmd->add_option("FILE", extract->file, "The archive to read.")->required();
    extractCmd->add_option("NAME", extract->names, "The records to unpack (default: all), matched ignoring A-Z case.");
    extractCmd->add_option("-o,--output", extract->dir, "The folder to unpack into (default: the current one).");
    extractCmd->callback([extract, &exitCode] { exitCode = Extract(*extract); });

    return archive;
}

}  // namespace zorvik
