// Reading game files into the element tree, written by the writer and made by
// hand, including every kind of malformed data.
#include <gtest/gtest.h>

#include "scene/anim.h"
#include "scene/classes.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/gamefile.h"
#include "scene/screen.h"
#include "scene/visual.h"
#include "scene_fixtures.h"

namespace zorvik {
namespace {

using test::BaseValues;
using test::Block;

// Builds a node of the class with every property at its default, so a test only sets what it
// checks. The class must be known to FindClass.
GameNode Node(std::string_view cls) {
    GameNode n;
    n.className = std::string(cls);
    n.values = DefaultValues(*FindClass(cls));
    return n;
}

// Finds the property's slot by name in the node's class. at() throws if the index falls outside
// the values.
RawValue& Value(GameNode& n, std::string_view prop) {
    int i = FindClass(n.className)->IndexOf(prop);
    return n.values.at(static_cast<size_t>(i));
}

// Joins the children's Ids with commas, and gives an empty string when there are no children.
std::string ChildIds(TZorElement& e) {
    std::string out;
    for (size_t i = 0; i < e.ChildCount(); ++i) out += (i ? "," : "") + e.Child(i).Id;
    return out;
}

// A tree written by WriteGameFile is loaded back. rX 10.75 gives X 11. hxColor 0x00FF00 with
// hxTrans 128 gives Color 0x8000FF00. PosHor 1 gives phCenter.
TEST(GameFile, WrittenTreeLoadsWithItsValues) {
    GameNode root = Node("TZorDB");
    Value(root, "InitScreen").i = 7;
    Value(root, "CurKey").i = -3;
    GameNode screen = Node("TZorScreen");
    Value(screen, "Key").i = 7;
    Value(screen, "Id").s = "MENU";
    Value(screen, "SizeX").i = 1024;
    Value(screen, "Order").i = -2;
    Value(screen, "AutoInit").i = 0;
    GameNode image = Node("TZorImage");
    Value(image, "Key").i = 8;
    Value(image, "Id").s = "DOOR";
    Value(image, "X").i = 3;
    Value(image, "rX").r = 10.75;  // rX comes after X in the file: the real position wins
    Value(image, "rY").r = -4.5;
    Value(image, "Scale").r = 2.5;
    Value(image, "hxColor").i = 0x00FF00;
    Value(image, "hxTrans").i = 128;
    Value(image, "Order").i = 5;
    Value(image, "PosHor").i = 1;
    GameNode text = Node("TZorText");
    Value(text, "Id").s = "LABEL";
    Value(text, "Text").s = "Hello";
    Value(text, "Scale").r = 0.5;
    image.children.push_back(text);
    screen.children.push_back(image);
    GameNode anim = Node("TZorAnim");
    Value(anim, "Id").s = "WALK";
    GameNode key = Node("TZorAnKey");
    Value(key, "Count").i = 9;
    anim.children.push_back(key);
    root.children.push_back(screen);
    root.children.push_back(anim);

    Engine engine;
    TZorDB& db = engine.DB();
    db.LoadFromData(WriteGameFile(root));

    EXPECT_EQ(db.InitScreen, 7);
    EXPECT_EQ(db.CurKey, -3);
    // The tree's shape is asserted first, so the casts of children below stay valid.
    ASSERT_EQ(ChildIds(db), "MENU,WALK");
    auto& s = static_cast<TZorScreen&>(db.Child(0));
    EXPECT_EQ(s.Key, 7);
    EXPECT_EQ(s.Width, 1024);
    EXPECT_FALSE(s.AutoInit);
    EXPECT_TRUE(s.MousedNotVis);
    ASSERT_EQ(s.ChildCount(), 1u);
    auto& img = static_cast<TZorImage&>(s.Child(0));
    EXPECT_EQ(img.rX, 10.75);
    EXPECT_EQ(img.X(), 11);
    EXPECT_EQ(img.Scale(), 2.5);
    EXPECT_EQ(img.Color, 0x8000FF00u);
    EXPECT_EQ(img.PosHor, TZorPosHor::phCenter);
    EXPECT_EQ(img.Child(0).Id, "LABEL");
    EXPECT_EQ(static_cast<TZorText&>(img.Child(0)).Text(), "Hello");
    EXPECT_EQ(static_cast<TZorAnKey&>(db.Child(1).Child(0)).Count, 9);
    // Every Order seen widens the root's layer range.
    EXPECT_EQ(db.MinOrder(), -2);
    EXPECT_EQ(db.MaxOrder(), 5);
    EXPECT_EQ(db.FindByKey(8), &img);
}

TEST(GameFile, ShortValueCountsKeepInitialValues) {
    // The image's count of 6 reads only its first six values, and every later property keeps its
    // initial value, such as hxDrawFx 1284 and Scale1000 1000. The screen's count of 0 keeps all
    // of its own.
    Block image("TZorImage");
    image.I32(6);
    BaseValues(image, 4, "PIC", 12, 13, false).Str("pic.png");  // up to imImage
    Block screen("TZorScreen");
    screen.I32(0).Child(image);
    Block root("TZorDB");
    root.I32(-5).Child(screen);  // a negative count reads no values

    Engine engine;
    TZorDB& db = engine.DB();
    db.LoadFromData(root.Bytes());
    ASSERT_EQ(db.ChildCount(), 1u);
    TZorElement& s = db.Child(0);
    EXPECT_TRUE(s.Vis);
    EXPECT_TRUE(s.AutoInit);
    ASSERT_EQ(s.ChildCount(), 1u);
    auto& img = static_cast<TZorImage&>(s.Child(0));
    EXPECT_EQ(img.Key, 4);
    // The image name read back is the registry entry's name, upper-cased as PIC.PNG.
    EXPECT_EQ(img.ImageName(), "PIC.PNG");  // the registry entry's name
    EXPECT_FALSE(img.Vis);
    EXPECT_EQ(img.rX, 12);
    EXPECT_EQ(img.hxDrawFx, 1284u);
    EXPECT_EQ(img.Scale1000, 1000);
    EXPECT_TRUE(img.MousedVis);
    EXPECT_TRUE(img.Interpol);
    EXPECT_EQ(img.Color, 0xFFFFFFFFu);
}

TEST(GameFile, NarrowsOrdinalsToTheirWidth) {
    Block key("TZorAnKey");
    // Each integer is cut to the width of its property. Count keeps the low 16 bits, so 0x12345
    // becomes 0x2345, and a Boolean keeps its low byte, so 0x100 is false and 2 is true.
    BaseValues(key.I32(8), 1, "K", 0, 0, true).I32(0x12345).I32(0x100).I32(2);  // Count, Morph, NotSave
    Block anim("TZorAnim");
    anim.I32(0).Child(key);
    Block root("TZorDB");
    root.I32(0).Child(anim);
    Engine engine;
    engine.DB().LoadFromData(root.Bytes());
    auto& k = static_cast<TZorAnKey&>(engine.DB().Child(0).Child(0));
    EXPECT_EQ(k.Count, 0x2345);
    EXPECT_FALSE(k.Morph);  // a Boolean is its low byte
    EXPECT_TRUE(k.NotSave);
}

// A block of an unknown class, or of a known class where it may not live, is skipped with its
// children, and loading goes on with the next sibling. So the image with key 50 is never
// registered.
TEST(GameFile, SkippedBlocksTakeTheirSubtreeAndKeepSiblings) {
    Block nested("TZorScreen");
    nested.I32(0);
    Block unknown("TZorGizmo");
    unknown.I32(0).Child(nested);
    Block misplaced("TZorImage");  // images may not live under the root
    misplaced.I32(2).I32(50).Str("IMG");
    Block a("TZorScreen"), b("TZorScreen"), c("TZorScreen");
    BaseValues(a.I32(5), 1, "A");
    BaseValues(b.I32(5), 2, "B");
    BaseValues(c.I32(5), 3, "C");
    Block root("TZorSomethingElse");  // the root's own class name is not compared
    root.I32(0).Child(a).Child(unknown).Child(b).Child(misplaced).Child(c);

    Engine engine;
    TZorDB& db = engine.DB();
    db.LoadFromData(root.Bytes());
    EXPECT_EQ(ChildIds(db), "A,B,C");
    EXPECT_EQ(db.FindByKey(50), nullptr);
}

// Malformed data: every case loads without reading outside the data, keeping
// what came before the fault.
TEST(GameFile, MalformedBlocksStopSafely) {
    // A valid screen used as the known-good child before each fault.
    Block good("TZorScreen");
    BaseValues(good.I32(5), 1, "GOOD");

    struct Case {
        const char* what;
        std::string bytes;
        std::string children;  // Ids of the root's children afterwards
        int32_t rootKey;
    };
    std::vector<Case> cases;
    {
        Block root("TZorDB");
        // The count promises two values. Key 9 is read before the bad Id length ends the block, so
        // the root keeps key 9.
        root.I32(2).I32(9).I32(-1);  // Id's length is negative: the block ends
        cases.push_back({"negative str length", root.Bytes(), "", 9});
    }
    {
        Block root("TZorDB");
        // The Id claims 1000 bytes but only three follow, so the block ends after Key 9.
        root.I32(2).I32(9).I32(1000).Raw("abc");
        cases.push_back({"str running past the data", root.Bytes(), "", 9});
    }
    {
        Block root("TZorDB");
        root.I32(0).Child(good).Str("ab").Child(good);  // a child shorter than its name prefix is skipped
        cases.push_back({"child shorter than its class-name prefix", root.Bytes(), "GOOD,GOOD", 0});
    }
    {
        Block root("TZorDB");
        root.I32(0).Child(good).Str(std::string("\x40\0\0\0TZorScreen", 14));  // name length beyond the block
        cases.push_back({"class name longer than the block", root.Bytes(), "GOOD", 0});
    }
    {
        Block root("TZorDB");
        root.I32(0).Child(good).I32(50);  // a child length without its bytes
        cases.push_back({"child length past the end", root.Bytes(), "GOOD", 0});
    }
    {
        Block root("TZorDB");
        root.I32(0).Child(good).Raw("\x01\x02");
        cases.push_back({"trailing bytes shorter than a length", root.Bytes(), "GOOD", 0});
    }
    {
        // More values than the class has: its properties are read, and what
        // follows is read as child blocks like any other bytes.
        Block root("TZorDB");
        // Five base values and two zeros fill the first seven properties. The loop then writes
        // properties 7 to 26 in the encoding each expects. That completes all 27, so the good
        // block that follows is read as a child.
        BaseValues(root.I32(1000), 4, "ROOT");
        root.I32(0).I32(0);
        for (int i = 7; i < 27; ++i) {
            const PropDef& p = DBClass().props[static_cast<size_t>(i)];
            if (p.Encoding() == PropEncoding::Str) root.Str(""); else root.I32(0);
        }
        root.Child(good);
        cases.push_back({"value count above the property count", root.Bytes(), "GOOD", 4});
    }
    // Empty data and a cut class name both leave an empty root with key 0.
    cases.push_back({"empty data", "", "", 0});
    cases.push_back({"only part of the class name", std::string("\x06\0\0\0TZo", 7), "", 0});

    // Each case loads into a fresh engine. The children and root Key afterwards show how far
    // reading got before the fault.
    for (const Case& c : cases) {
        Engine engine;
        TZorDB& db = engine.DB();
        db.LoadFromData(c.bytes);
        EXPECT_EQ(ChildIds(db), c.children) << c.what;
        EXPECT_EQ(db.Key, c.rootKey) << c.what;
    }
}

TEST(GameFile, EveryTruncationOfAValidFileLoads) {
    GameNode root = Node("TZorDB");
    GameNode screen = Node("TZorScreen");
    Value(screen, "Id").s = "S";
    GameNode image = Node("TZorImage");
    Value(image, "exInit").s = "A := 1;";
    screen.children.push_back(image);
    screen.children.push_back(Node("TZorText"));
    root.children.push_back(screen);
    std::string bytes = WriteGameFile(root);
    // Every prefix of a valid file, from empty to complete, is loaded into a fresh engine. Only
    // the full file's result is checked.
    for (size_t n = 0; n <= bytes.size(); ++n) {
        Engine engine;
        engine.DB().LoadFromData(std::string_view(bytes).substr(0, n));
    }
    Engine engine;
    engine.DB().LoadFromData(bytes);
    EXPECT_EQ(engine.DB().Child(0).ChildCount(), 2u);
}

TEST(GameFile, NestingIsCappedNotOverflowed) {
    // Images nest in images without limit in the format; the reader stops at a depth.
    Block inner("TZorImage");
    inner.I32(0);
    // Each pass wraps the previous block in a new image, giving kMaxTreeDepth + 50 levels of
    // nesting below the screen.
    for (int depth = 0; depth < kMaxTreeDepth + 50; ++depth) {
        Block outer("TZorImage");
        outer.I32(0).Child(inner);
        inner = outer;
    }
    Block screen("TZorScreen");
    screen.I32(0).Child(inner);
    Block root("TZorDB");
    root.I32(0).Child(screen);

    Engine engine;
    engine.DB().LoadFromData(root.Bytes());
    int depth = 0;
    // The loop follows the first child down from the root, counting the screen as the first level.
    // So the reader keeps kMaxTreeDepth levels in all.
    for (TZorElement* e = &engine.DB(); e->ChildCount() > 0; e = &e->Child(0)) ++depth;
    EXPECT_EQ(depth, kMaxTreeDepth);
}

// ParseGameFile is the strict reader: instead of stopping quietly, it fails and reports the byte
// offset and the cause. The value count sits at offset 10, after the four-byte name length and the
// six letters of TZorDB. So the Id length read here is at 18.
TEST(GameFile, StrictParserReportsOffsets) {
    std::string error;
    Block root("TZorDB");
    root.I32(2).I32(1).I32(-7);
    EXPECT_FALSE(ParseGameFile(root.Bytes(), error));
    EXPECT_EQ(error, "offset 18: value of Id cannot be read");

    Block tooMany("TZorDB");
    // The loader accepts counts above the property count, as the malformed cases show, but the
    // strict parser rejects even one too many.
    tooMany.I32(28);
    EXPECT_FALSE(ParseGameFile(tooMany.Bytes(), error));
    EXPECT_EQ(error, "offset 10: value count 28 is above the 27 properties of TZorDB");

    Block bad("TZorDB");
    // 99 is read as a child length that runs past the end of the root, at offset 14, just after
    // the count.
    bad.I32(0).I32(99);
    EXPECT_FALSE(ParseGameFile(bad.Bytes(), error));
    EXPECT_EQ(error, "offset 14: child block length is negative or runs past the end of its parent");
}

// A block of an unknown class is kept whole as opaqueBlock bytes, and writing puts it back
// unchanged. The root's count of 0 comes back as a full set of values equal to the defaults.
TEST(GameFile, StrictParserKeepsSkippedBlocksOpaque) {
    Block gizmo("TZorGizmo");
    gizmo.I32(0).Raw("junk");
    Block root("TZorDB");
    root.I32(0).Child(gizmo);
    std::string error;
    auto tree = ParseGameFile(root.Bytes(), error);
    ASSERT_TRUE(tree) << error;
    ASSERT_EQ(tree->children.size(), 1u);
    EXPECT_EQ(tree->children[0].className, "TZorGizmo");
    EXPECT_EQ(tree->children[0].opaqueBlock, gizmo.Bytes());
    // Writing gives full value counts; the opaque block comes back as it was.
    auto again = ParseGameFile(WriteGameFile(*tree), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->children[0].opaqueBlock, gizmo.Bytes());
    EXPECT_EQ(again->values, DefaultValues(DBClass()));
}

}  // namespace
}  // namespace zorvik
