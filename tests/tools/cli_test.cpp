// zorvik-tool run as a program: files in, files out, messages and exit status.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "base/files.h"
#include "scene/classes.h"
#include "scene/gamefile.h"
#include "tests/base/temp_folder.h"
#include "tests/tools/tool_runner.h"
#include "tools/game_source.h"

namespace zorvik {
namespace {

using testing::ToolRun;

// Runs zorvik-tool as a program inside a temporary folder, with Put writing the input files there.
class ToolTest : public ::testing::Test {
protected:
    // Runs zorvik-tool with `args` (paths inside the folder are safe to pass unquoted).
    ToolRun Tool(const std::string& args) { return testing::RunTool(args, dir_.Path()); }

    // Writes the bytes unchanged, in binary, and returns the full path for use on a command line.
    std::string Put(const std::string& name, std::string_view bytes) {
        std::string path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A small game: a screen with a scripted image and a block the player skips.
    static std::string SampleGame() {
        // Each node starts from its class's default values, so the tree listing shows Key=0,
        // pos=0,0 and Order=0 for all three.
        GameNode root;
        root.className = "TZorDB";
        root.values = DefaultValues(DBClass());
        GameNode screen;
        screen.className = "TZorScreen";
        screen.values = DefaultValues(ScreenClass());
        // values[1] is the field that tree prints as Id.
        screen.values[1].s = "\xEA\xEE\xEC\xED\xE0\xF2\xE0";  // комната
        GameNode image;
        image.className = "TZorImage";
        image.values = DefaultValues(ImageClass());
        // The script field is found by name, which makes tree list scripts=exMouseUp for the
        // image.
        image.values[static_cast<size_t>(ImageClass().IndexOf("exMouseUp"))].s = "Go(1);\r\nStop();\r\n";
        screen.children.push_back(image);
        // This node holds only an opaque block that begins with a class name. It goes through
        // unpack and pack unchanged, and tree reports its class and its 8-byte size.
        GameNode skipped;
        std::string block;
        WriteStr(block, "TFoo");
        skipped.opaqueBlock = block;
        screen.children.push_back(skipped);
        root.children.push_back(screen);
        return WriteGameFile(root);
    }

    testing::TempFolder dir_;
};

// Unpacking and then packing must give back the same bytes. With -o nothing is printed, and
// without it the same text goes to standard output.
TEST_F(ToolTest, UnpackThenPackGivesBackTheGameFile) {
    std::string game = SampleGame();
    std::string gamePath = Put("game.zorf", game);

    ToolRun unpack = Tool("unpack " + gamePath + " -o " + dir_ / "src.yaml");
    ASSERT_EQ(unpack.status, 0) << unpack.err;
    EXPECT_EQ(unpack.out, "");
    std::string yaml = ReadWholeFile(dir_ / "src.yaml").value_or("");
    EXPECT_EQ(Tool("unpack " + gamePath).out, yaml);  // the same text on standard output

    ToolRun pack = Tool("pack " + dir_ / "src.yaml" + " -o " + dir_ / "again.zorf");
    ASSERT_EQ(pack.status, 0) << pack.err;
    EXPECT_EQ(ReadWholeFile(dir_ / "again.zorf"), game);

    ToolRun tree = Tool("tree " + gamePath);
    EXPECT_EQ(tree.status, 0);
    // Each tree line starts with the depth, then two blanks per level before the class.
    EXPECT_EQ(
        tree.out,
        "0 TZorDB Key=0 Id=\"\" pos=0,0 Order=0 scripts=-\n"
        "1   TZorScreen Key=0 Id=\xD0\xBA\xD0\xBE\xD0\xBC\xD0\xBD\xD0\xB0\xD1\x82\xD0\xB0 pos=0,0 Order=0 scripts=-\n"
        "2     TZorImage Key=0 Id=\"\" pos=0,0 Order=0 scripts=exMouseUp\n"
        "2     (skipped block of class TFoo, 8 bytes)\n");
}

TEST_F(ToolTest, AFailedPackLeavesTheOldGameFileAlone) {
    std::string old = SampleGame();
    std::string out = Put("game.zorf", old);
    std::string src = Put("bad.yaml", "class: TZorDB\nKey: x\n");
    ToolRun pack = Tool("pack " + src + " -o " + out);
    EXPECT_EQ(pack.status, 1);
    EXPECT_EQ(pack.err, src + ":2:6: Key: expected an integer, found \"x\"\n");
    EXPECT_EQ(ReadWholeFile(out), old);
}

// Unreadable or invalid input exits with 1 and command-line mistakes with 2. Only the start of
// each message is compared, and nothing may reach standard output.
TEST_F(ToolTest, BadInputExitsWithOneAndBadUsageWithTwo) {
    std::string game = SampleGame();
    std::string truncated = Put("short.zorf", game.substr(0, 30));
    std::string missing = dir_ / "missing.zorf";
    struct Case {
        std::string args;
        int status;
        std::string errStart;  // the start of the message
    };
    const Case cases[] = {
        {"unpack " + missing, 1, "zorvik-tool: cannot read " + missing + ": No such file or directory\n"},
        {"tree " + dir_.Path().string(), 1, "zorvik-tool: cannot read " + dir_.Path().string() + ": Is a directory\n"},
        {"tree " + truncated, 1, "zorvik-tool: " + truncated + ": not a valid game file: offset 30: value of "},
        {"pack " + missing + " -o " + dir_ / "x.zorf", 1, "zorvik-tool: cannot read " + missing},
        {"unpack " + Put("g.zorf", game) + " -o " + dir_ / "no/such/dir.yaml", 1, "zorvik-tool: cannot write "},
        {"", 2, "zorvik-tool: A subcommand is required"},
        {"unpack", 2, "zorvik-tool: GAME is required"},
        {"pack " + dir_ / "a.yaml", 2, "zorvik-tool: --output is required"},
        {"tree a b", 2, "zorvik-tool: The following argument was not expected: b"},
        {"frobnicate", 2, "zorvik-tool: A subcommand is required"},
    };
    for (const Case& c : cases) {
        ToolRun run = Tool(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart) << c.args << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.args;
    }
    // The failed pack must not have created its output.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x.zorf"));
}

// Both --help and a subcommand's --help exit with 0 and print to standard output.
TEST_F(ToolTest, HelpDescribesEveryCommand) {
    ToolRun help = Tool("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"unpack", "pack", "tree"}) EXPECT_NE(help.out.find(word), std::string::npos) << word;

    ToolRun packHelp = Tool("pack --help");
    EXPECT_EQ(packHelp.status, 0);
    EXPECT_NE(packHelp.out.find("SOURCE"), std::string::npos) << packHelp.out;
    EXPECT_NE(packHelp.out.find("--output"), std::string::npos) << packHelp.out;
}

}  // namespace
}  // namespace zorvik
