// A fixed seed gives the same Random sequence in zorvik-tool and in the player.
#include <gtest/gtest.h>

#include "app_fixtures.h"
#include "base/ini.h"

namespace zorvik {
namespace {

TEST(Seed, ToolAndPlayerDrawTheSameSequence) {
    test::TempFolder folder;
    test::WriteText(folder.Path() / "r.pas", "A := Random(1000); B := Random(1000); C := Random(7)");
    const std::string tool = std::string(ZORVIK_TOOL_PATH) + " script --seed 42 '" +
                             (folder.Path() / "r.pas").string() + "' > '" + (folder.Path() / "tool.txt").string() + "'";
    ASSERT_EQ(std::system(tool.c_str()), 0);
    const std::string listing = test::ReadText(folder.Path() / "tool.txt");

    GameNode screen = test::Element(
        "TZorScreen", {{"Key", 1},
                       {"exInit", "SetIni('R', 'V', IntToStr(Random(1000)) + ',' + IntToStr(Random(1000)) + ',' + "
                                  "IntToStr(Random(7)))"}});
    GameNode root = test::Element("TZorDB", {{"InitScreen", 1}, {"IniFile", "set.ini"}}, {screen});
    test::WriteText(folder.Path() / "game.zorf", WriteGameFile(root));
    test::PlayerRun run = test::RunPlayer("--headless --seed 42 --ticks 30 game.zorf", folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string drawn = IniTable::FromFile((folder.Path() / "set.ini").string()).ReadString("R", "V", "");

    std::string fromTool;
    for (const char* name : {"A", "B", "C"}) {
        const size_t at = listing.find(std::string(name) + "\tinteger\t");
        ASSERT_NE(at, std::string::npos) << listing;
        const size_t start = at + std::string(name).size() + 9;
        fromTool += (fromTool.empty() ? "" : ",") + listing.substr(start, listing.find('\n', start) - start);
    }
    EXPECT_EQ(drawn, fromTool);
}

}  // namespace
}  // namespace zorvik
