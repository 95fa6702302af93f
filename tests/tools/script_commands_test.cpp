// zorvik-tool script and check, run as programs.
#include <fstream>

#include <gtest/gtest.h>

#include "scene/classes.h"
#include "scene/gamefile.h"
#include "tests/base/temp_folder.h"
#include "tests/tools/tool_runner.h"

namespace zorvik {
namespace {

using testing::RunTool;
using testing::TempFolder;

// Writes in binary mode so that CR and bytes above 127 reach the tool unchanged, and returns the
// full path.
std::string Put(const TempFolder& dir, const std::string& name, std::string_view bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
}

// The script command prints one tab-separated line per variable (name, kind, value) in the order
// the variables are assigned.
TEST(ScriptCommand, PrintsVariablesByKindInListOrder) {
    TempFolder dir;
    // s.pas fails at its last statement, X.Y; the variables set before it are still printed.
    Put(dir, "s.pas", "I := 3; R := 7 / 2; B := 1 < 2; N := NOT 0; E := X.Y;");
    Put(dir, "ok.pas",
        "I := -3; R := 0.1; B := FALSE; S := 'a\\b' + Char(9) + Char(13) + Char(10) + Char(1) + '\xE9';"
        "T := \"Menu.Start\"; U := ''");
    testing::ToolRun run = RunTool("script ok.pas", dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    // Reals are printed with 17 significant digits. In strings, backslash and control characters
    // are escaped, while bytes above 127 pass through as they are.
    EXPECT_EQ(run.out,
              "I\tinteger\t-3\n"
              "R\treal\t0.10000000000000001\n"
              "B\tboolean\tFALSE\n"
              "S\tstring\ta\\\\b\\t\\r\\n\\x01\xE9\n"
              "T\tstring\t\"Menu.Start\"\n"  // no language table: the key stays as written
              "U\tstring\t\n");
    // A run without errors leaves no error file.
    EXPECT_FALSE(std::filesystem::exists(dir / "zorvik.err"));

    run = RunTool("script s.pas", dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "I\tinteger\t3\nR\treal\t3.5\nB\tboolean\tTRUE\nN\tbyte\t1\n");
    // The error file's line ends with a space and CRLF.
    EXPECT_EQ(ReadWholeFile(dir / "zorvik.err").value_or(""), "Variable not found: X.Y (X.Y  in ) \r\n");

    // "-" reads the script from standard input, which here holds the same failing script.
    run = RunTool("script - < s.pas", dir.Path());  // standard input
    EXPECT_EQ(run.status, 1);
    // A file that does not exist also gives status 1.
    EXPECT_EQ(RunTool("script missing.pas", dir.Path()).status, 1);
}

TEST(ScriptCommand, SeedFixesTheRandomSequence) {
    TempFolder dir;
    Put(dir, "r.pas", "A := Random(1000); B := Random(1000); C := Random(0)");
    testing::ToolRun first = RunTool("script --seed 42 r.pas", dir.Path());
    testing::ToolRun second = RunTool("script --seed 42 r.pas", dir.Path());
    ASSERT_EQ(first.status, 0) << first.err;
    // Two runs with the same seed must print the same values.
    EXPECT_EQ(first.out, second.out);
    // The draw: state := state * 134775813 + 1, result := the upper half of state * n.
    uint32_t state = 42;
    auto draw = [&](uint32_t n) {
        state = state * 134775813u + 1u;
        return static_cast<uint32_t>((static_cast<uint64_t>(state) * n) >> 32);
    };
    // The expected output computes A and B with the same draw, while Random(0) is expected to give
    // 0.
    uint32_t a = draw(1000), b = draw(1000);
    EXPECT_EQ(first.out, "A\tinteger\t" + std::to_string(a) + "\nB\tinteger\t" + std::to_string(b) +
                             "\nC\tinteger\t0\n");
}

// The check command prepares every script in the game file. It lists each failing one with its
// element path, class, Key, script name, message and tokens, and ends with a count.
TEST(CheckCommand, ListsPreparationErrorsWithTheirElements) {
    TempFolder dir;
    GameNode root;
    root.className = "TZorDB";
    root.values = DefaultValues(DBClass());
    // The root's script prepares without error, so it only adds to the checked total.
    root.values[static_cast<size_t>(DBClass().IndexOf("exInit"))].s = "X := 1";
    GameNode screen;
    screen.className = "TZorScreen";
    screen.values = DefaultValues(ScreenClass());
    screen.values[static_cast<size_t>(ScreenClass().IndexOf("Id"))].s = "MENU";
    screen.values[static_cast<size_t>(ScreenClass().IndexOf("Key"))].i = 7;
    screen.values[static_cast<size_t>(ScreenClass().IndexOf("exShow"))].s = "BEGIN X := 1";
    GameNode image;
    image.className = "TZorImage";
    image.values = DefaultValues(ImageClass());
    image.values[static_cast<size_t>(ImageClass().IndexOf("exMouseDown"))].s = "PROCEDURE P(A: INTEGER); X := 1";
    screen.children.push_back(image);
    root.children.push_back(screen);
    Put(dir, "game.zorf", WriteGameFile(root));

    testing::ToolRun run = RunTool("check game.zorf", dir.Path());
    EXPECT_EQ(run.status, 1);
    // Element paths are built from upper-cased Ids, and the image, whose Id is empty, appears as a
    // bracketed index.
    EXPECT_EQ(run.out,
              "ZORDB.MENU TZorScreen Key=7 exShow: END expected (BEGIN X := 1 )\n"
              "ZORDB.MENU.[1] TZorImage Key=0 exMouseDown: Invalid function call (PROCEDURE P ( A : INTEGER ) )\n"
              "3 scripts checked, 2 with errors\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "zorvik.err"));  // the game's folder is left alone

    // Without children, only the root's one script is checked.
    root.children.clear();
    Put(dir, "fine.zorf", WriteGameFile(root));
    run = RunTool("check fine.zorf", dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "1 scripts checked, 0 with errors\n");
    // A game file that does not exist gives status 1.
    EXPECT_EQ(RunTool("check nothing.zorf", dir.Path()).status, 1);
}

}  // namespace
}  // namespace zorvik
