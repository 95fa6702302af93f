/*
 * Tests the file helpers. FileResolver maps game-style names (upper-cased, backslash-separated,
 * code page 1251) onto a real mixed-case UTF-8 tree, ReadWholeFile returns a file's bytes or
 * nullopt, and WriteFileAtomically replaces a file. ResolverTest builds one fixed tree in a
 * TempFolder and turns its root into the game's form. Each case name is prefixed with gameDir_ and
 * compared with the path Real builds from the real spelling. The cache test relies on call order:
 * a miss reads a folder again, and a hit lasts until Forget.
 */
#include "base/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/cp1251.h"
#include "temp_folder.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Parent folders are created first, so callers can name a file at any depth; the default single
// byte makes the file non-empty.
void MakeFile(const fs::path& path, std::string_view bytes = "x") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sorting makes the comparison with an expected listing independent of the order the directory
// iterator yields.
std::vector<std::string> EntriesOf(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A game folder as the engine sees it: the real tree has mixed-case names, the
// game names come upper-cased, with backslashes, in code page 1251.
class ResolverTest : public ::testing::Test {
protected:
    // Readme.txt and README.TXT differ only in case, so tie-breaking between case-insensitive
    // matches can be checked. The root is converted and upper-cased too, so its own components
    // must also be matched ignoring case. The ASSERT stops SetUp if the temporary path cannot be
    // expressed in code page 1251.
    void SetUp() override {
        MakeFile(root_.Path() / "Data/Pics/Logo.PNG");
        MakeFile(root_.Path() / "Data/save.dat");
        MakeFile(root_.Path() / "Data/Readme.txt");
        MakeFile(root_.Path() / "Data/README.TXT");
        MakeFile(root_.Path() / "Data/Звук.wav");
        MakeFile(root_.Path() / "Data/ёлка.ogg");
        std::optional<std::string> root = Utf8ToCp1251(root_.Path().string());
        ASSERT_TRUE(root);
        gameDir_ = UpperAscii(*root) + "\\";
    }

    // Expected results are the root joined with the real spelling; the optional lets a case hold
    // nullopt beside them.
    std::optional<std::string> Real(const std::string& relative) const { return root_ / relative; }

    TempFolder root_;
    std::string gameDir_;
    FileResolver resolver_;
};

TEST_F(ResolverTest, ResolvesEachComponentIgnoringCase) {
    struct Case {
        std::string name;
        std::optional<std::string> real;
    };
    // Forward slashes and doubled separators are accepted, and a trailing separator resolves to
    // the folder itself. Dot components are kept in the result, not collapsed. The last name has
    // an explicit length of 15 so it keeps its embedded NUL, and it must not resolve.
    const Case cases[] = {
        {"Data\\Pics\\Logo.PNG", Real("Data/Pics/Logo.PNG")},
        {"DATA\\PICS\\LOGO.PNG", Real("Data/Pics/Logo.PNG")},
        {"data/pics\\\\logo.png", Real("Data/Pics/Logo.PNG")},
        {"DATA\\PICS\\", Real("Data/Pics")},
        {"DATA\\.\\PICS\\..\\SAVE.DAT", Real("Data/./Pics/../save.dat")},
        // The exact name wins; otherwise the first match in byte order.
        {"DATA\\Readme.txt", Real("Data/Readme.txt")},
        {"DATA\\readme.txt", Real("Data/README.TXT")},
        {"DATA\\\xC7\xC2\xD3\xCA.WAV", Real("Data/Звук.wav")},
        {"DATA\\\xE7\xE2\xF3\xEA.wav", Real("Data/Звук.wav")},
        {"DATA\\\xA8\xCB\xCA\xC0.OGG", Real("Data/ёлка.ogg")},
        {"DATA\\MISSING.PNG", std::nullopt},
        {"NODIR\\LOGO.PNG", std::nullopt},
        {"DATA\\SAVE.DAT\\LOGO.PNG", std::nullopt},  // a file is no directory
        {"DATA\\SAVE.DAT\\..", std::nullopt},
        {std::string("DATA\\SAVE.DAT\0X", 15), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(resolver_.Resolve(gameDir_ + c.name), c.real) << c.name;
}

TEST_F(ResolverTest, RelativeNamesStartAtTheCurrentDirectory) {
    // The working directory is shared by the whole process, so the previous one is restored at the
    // end; EXPECT failures do not return early, so the restore still runs.
    fs::path previous = fs::current_path();
    fs::current_path(root_.Path() / "Data");
    // Relative names are resolved against the current directory and stay relative in the result.
    EXPECT_EQ(resolver_.Resolve("PICS\\LOGO.PNG"), "Pics/Logo.PNG");
    EXPECT_EQ(resolver_.Resolve("..\\DATA\\SAVE.DAT"), "../Data/save.dat");
    EXPECT_EQ(resolver_.Resolve(""), std::nullopt);
    EXPECT_EQ(resolver_.ResolveForWrite("NEW.SAV"), "NEW.SAV");
    fs::current_path(previous);
}

TEST_F(ResolverTest, ResolvesNamesToWrite) {
    struct Case {
        std::string name;
        std::optional<std::string> real;
    };
    // For writing, only the last component may be missing. It keeps the game's spelling, converted
    // to UTF-8, while every folder before it must exist. A name ending in a separator or in .., or
    // one that passes through a regular file, gives nullopt.
    const Case cases[] = {
        {"DATA\\NEW.SAV", Real("Data/NEW.SAV")},
        {"DATA\\PICS\\\xCD\xEE\xE2\xFB\xE9.sav", Real("Data/Pics/Новый.sav")},
        {"DATA\\SAVE.DAT", Real("Data/save.dat")},  // an existing file is reused
        {"NODIR\\NEW.SAV", std::nullopt},
        {"DATA\\SAVE.DAT\\NEW.SAV", std::nullopt},
        {"DATA\\", std::nullopt},
        {"DATA\\..", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(resolver_.ResolveForWrite(gameDir_ + c.name), c.real) << c.name;
}

TEST_F(ResolverTest, ReadsAFolderAgainOnAMissAndKeepsHitsUntilForget) {
    // A miss returns nullopt; for writing, the missing name keeps the requested spelling LATE.TXT.
    // Once late.txt exists, both calls return the existing name, which shows that the miss made
    // the folder be read again.
    const std::string name = gameDir_ + "DATA\\LATE.TXT";
    EXPECT_EQ(resolver_.Resolve(name), std::nullopt);
    EXPECT_EQ(resolver_.ResolveForWrite(name), Real("Data/LATE.TXT"));
    MakeFile(root_.Path() / "Data/late.txt");
    EXPECT_EQ(resolver_.Resolve(name), Real("Data/late.txt"));
    EXPECT_EQ(resolver_.ResolveForWrite(name), Real("Data/late.txt"));
    std::filesystem::remove(root_.Path() / "Data/late.txt");
    EXPECT_EQ(resolver_.Resolve(name), Real("Data/late.txt"));  // served from the cached listing
    resolver_.Forget();
    EXPECT_EQ(resolver_.Resolve(name), std::nullopt);
}

TEST(ReadWholeFile, ReadsBytesOrNothing) {
    TempFolder root;
    // NUL, CRLF and 0xFF would be changed by text-mode reading or cut short by C-string handling.
    const std::string bytes("a\0b\r\n\xFF", 6);
    MakeFile(root.Path() / "bin", bytes);
    EXPECT_EQ(ReadWholeFile(root / "bin"), bytes);
    MakeFile(root.Path() / "empty", "");
    EXPECT_EQ(ReadWholeFile(root / "empty"), "");
    EXPECT_EQ(ReadWholeFile(root / "missing"), std::nullopt);
    // A directory gives nullopt, while an empty file gives an empty string.
    EXPECT_EQ(ReadWholeFile(root.Path().string()), std::nullopt);
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNothingElse) {
    TempFolder root;
    const std::string path = root / "state.sav";
    ASSERT_TRUE(WriteFileAtomically(path, "first"));
    EXPECT_EQ(ReadWholeFile(path), "first");

    // The mode is set between the two writes, so the check shows that the replacement keeps the
    // old file's permissions.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(path, std::string("second\0", 7)));
    EXPECT_EQ(ReadWholeFile(path), std::string("second\0", 7));
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // Only the target is left, so no temporary file stays behind after a successful write.
    EXPECT_EQ(EntriesOf(root.Path()), std::vector<std::string>{"state.sav"});
}

TEST(WriteFileAtomically, FailureRemovesTheTemporaryFile) {
    TempFolder root;
    // Renaming a file over a non-empty directory fails after the bytes are written.
    MakeFile(root.Path() / "busy/inside");
    EXPECT_FALSE(WriteFileAtomically(root / "busy", "data"));
    EXPECT_EQ(EntriesOf(root.Path()), std::vector<std::string>{"busy"});

    // When the parent folder is missing the write fails, and nothing is created.
    EXPECT_FALSE(WriteFileAtomically(root / "nodir/file", "data"));
    EXPECT_EQ(EntriesOf(root.Path()), std::vector<std::string>{"busy"});
}

}  // namespace
}  // namespace zorvik
