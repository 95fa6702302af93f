/*
 * Tests the archive subcommand of zorvik-tool run in-process through RunTool: create, list and
 * extract, with their messages and exit status. Archives that create writes are opened again with
 * the engine's TASDb to check record names, types and contents. For each test the fixture writes
 * two sample files into a temporary folder, and the archive goes to res.dat beside them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "media/archive.h"
#include "media/archive_file.h"
#include "tests/media/media_fixtures.h"
#include "tests/tools/archive_fixtures.h"

namespace zorvik {
namespace {

using test::ReadFile;
using test::RunTool;
using test::TempFolder;
using test::WriteFile;

class ArchiveCommandTest : public ::testing::Test {
protected:
    // 300 bytes of 'd' and the 11-byte 'knock knock' give the sizes that list prints in its third
    // column.
    void SetUp() override {
        WriteFile(folder / "pics/door.png", std::string(300, 'd'));
        WriteFile(folder / "sounds/Knock.wav", "knock knock");
    }
    TempFolder folder;
    std::string out = folder / "res.dat";
};

// By default a record is named after the file's base name with type 0, and ReadRecord finds it
// whatever the case. list prints name, type, size and stored size, separated by tabs, one record
// per line in the order the files were given.
TEST_F(ArchiveCommandTest, CreatedArchivesReadInTheEngineAndList) {
    auto run = RunTool({"archive", "create", out, folder / "pics/door.png", folder / "sounds/Knock.wav"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    TASDb db;
    db.SetFileName(out);
    ASSERT_TRUE(db.Open());
    ASSERT_EQ(db.RecordCount(), 2);
    EXPECT_EQ(db.RecordName(0), "door.png");
    EXPECT_EQ(db.RecordType(0), 0);
    EXPECT_EQ(db.ReadRecord("DOOR.PNG"), std::string(300, 'd'));
    EXPECT_EQ(db.ReadRecord("knock.wav"), "knock knock");

    auto list = RunTool({"archive", "list", out});
    ASSERT_EQ(list.status, 0) << list.err;
    const auto& t = db.Table();
    EXPECT_EQ(list.out, "door.png\t0\t300\t" + std::to_string(t[0].header.storedSize) + "\n" + "Knock.wav\t0\t11\t" +
                            std::to_string(t[1].header.storedSize) + "\n");
}

// Record names come from paths relative to the working folder.
class InFolder {
public:
    // old_ takes the current folder before the body changes it. The destructor puts it back even
    // when an assertion ends the test early.
    explicit InFolder(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InFolder() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

TEST_F(ArchiveCommandTest, NamesFromPathsAndTypes) {
    InFolder inFolder(folder.Path());
    // --name-from-path keeps the relative path, drops './' and doubled slashes and joins the parts
    // with backslashes. --type 3 sets the type of both records.
    auto run = RunTool({"archive", "create", "res.dat", "./pics/door.png", "sounds//Knock.wav", "--name-from-path",
                        "--type", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto list = RunTool({"archive", "list", "res.dat"});
    ASSERT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("pics\\door.png\t3\t300\t"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("sounds\\Knock.wav\t3\t11\t"), std::string::npos) << list.out;
}

// Each case exits with 1 and leaves no archive: a missing file, an empty one, two files whose
// names differ only in case, and an absolute path where a relative one is needed.
TEST_F(ArchiveCommandTest, CreateRefusesBadInputAndLeavesNoArchive) {
    WriteFile(folder / "empty.txt", "");
    WriteFile(folder / "other/DOOR.png", "another door");
    const std::string missing = folder / "missing.png";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{missing}, "zorvik-tool: cannot read " + missing + ": No such file or directory\n"},
        {{folder / "empty.txt"},
         "zorvik-tool: " + (folder / "empty.txt") + " is empty: the engine cannot read an empty record\n"},
        {{folder / "pics/door.png", folder / "other/DOOR.png"},
         "zorvik-tool: two files make the record name \"DOOR.png\": " + (folder / "pics/door.png") + " and " +
             (folder / "other/DOOR.png") + "\n"},
        {{folder / "pics/door.png", "--name-from-path"},
         "zorvik-tool: cannot name a record after " + (folder / "pics/door.png") +
             ": give a path relative to the game folder\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"archive", "create", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto run = RunTool(args);
        EXPECT_EQ(run.status, 1) << args[3];
        EXPECT_EQ(run.err, c.message);
        EXPECT_FALSE(std::filesystem::exists(out)) << args[3];
    }
}

// Missing operands, an unknown subcommand and a --type of 70000 are all parse errors, with status
// 2.
TEST_F(ArchiveCommandTest, CommandLineErrorsAreUsageErrors) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"archive"}, {"archive", "create", out}, {"archive", "list"},
          {"archive", "create", out, folder / "pics/door.png", "--type", "70000"}, {"archive", "frobnicate"}}) {
        auto run = RunTool(args);
        EXPECT_EQ(run.status, 2) << args.back();
    }
}

// A file without the signature is refused before anything reaches standard output.
TEST_F(ArchiveCommandTest, ListNamesWhatIsWrongWithAFile) {
    WriteFile(out, "GIF89a, not an archive");
    auto run = RunTool({"archive", "list", out});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zorvik-tool: " + out + ": not a resource archive (no \"ASDb\" signature)\n");
    EXPECT_EQ(run.out, "");

    auto missing = RunTool({"archive", "list", folder / "none.dat"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "zorvik-tool: cannot read " + (folder / "none.dat") + ": No such file or directory\n");
}

// Records whose names lead out of the output folder, or that are marked secure, are reported and
// skipped. The rest are still written, and the run ends with 1. Backslashes in names become
// subfolders.
TEST_F(ArchiveCommandTest, ExtractWritesRecordsAsFilesInsideTheFolderOnly) {
    std::vector<ArchiveRecord> records = {PackRecord("pics\\Door.png", 1, "door"), PackRecord("readme", 0, "hello"),
                                          PackRecord("..\\..\\evil", 0, "evil"), PackRecord("locked", 0, "secret"),
                                          PackRecord("\xCA\xEB\xFE\xF7.txt", 0, "key")};
    // Marks the fourth record, "locked", as enciphered.
    records[3].header.secure = 1;
    WriteFile(out, WriteArchive(records));
    const std::string dir = folder / "x";

    auto all = RunTool({"archive", "extract", out, "-o", dir});
    EXPECT_EQ(all.status, 1);
    EXPECT_EQ(all.err, "zorvik-tool: record \"..\\..\\evil\" of " + out + " names no file inside the output folder\n" +
                           "zorvik-tool: record \"locked\" of " + out + " is enciphered\n");
    EXPECT_EQ(ReadFile(dir + "/pics/Door.png"), "door");
    EXPECT_EQ(ReadFile(dir + "/readme"), "hello");
    EXPECT_EQ(ReadFile(dir + "/Ключ.txt"), "key");
    EXPECT_FALSE(std::filesystem::exists(folder / "evil"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.Path()).parent_path() / "evil"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/locked"));

    const std::string only = folder / "only";
    // Names given after the archive pick records without regard to case, and the file keeps the
    // record's own case. An unknown name is reported, and only the record that was found is
    // written.
    auto some = RunTool({"archive", "extract", out, "PICS\\DOOR.PNG", "nothing", "-o", only});
    EXPECT_EQ(some.status, 1);
    EXPECT_EQ(some.err, "zorvik-tool: " + out + " has no record \"nothing\"\n");
    EXPECT_EQ(ReadFile(only + "/pics/Door.png"), "door");
    EXPECT_FALSE(std::filesystem::exists(only + "/readme"));
}

}  // namespace
}  // namespace zorvik
