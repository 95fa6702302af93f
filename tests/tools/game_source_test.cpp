/*
 * Checks that a game file survives the tool's round trip byte for byte. A GameNode tree is written
 * with WriteGameFile, read back with ParseGameFile, unpacked to YAML source with UnpackToYaml,
 * packed again with PackFromYaml, and written once more. Helpers build nodes from class defaults,
 * set single properties by name, wrap raw bytes as opaque children, and fill every property with
 * values that stress its writer. Further tests pin the exact YAML that authors see and how
 * left-out or differently cased property names are treated. They also cover the error messages
 * with file, line and column, the nesting limit, and the pre-order summary from TreeListing.
 */
#include "tools/game_source.h"

#include <cmath>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "scene/classes.h"

namespace zorvik {
namespace {

// Whether `text` holds `part`, showing both when it does not.
::testing::AssertionResult Holds(const std::string& text, const std::string& part) {
    if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing:\n" << part << "\nin:\n" << text;
}

// Starts from DefaultValues so that every property slot exists, in the order of cls.props; each
// test then changes only the slots it cares about.
GameNode Node(const TZorClass& cls) {
    GameNode node;
    node.className = std::string(cls.name);
    node.values = DefaultValues(cls);
    return node;
}

// The slot comes from the class found by the node's class name. A name the class lacks gives a
// negative index, which the EXPECT reports. Cast to size_t, that index becomes huge, so at()
// throws instead of reading out of range.
RawValue& Value(GameNode& node, std::string_view prop) {
    int index = FindClass(node.className)->IndexOf(prop);
    EXPECT_GE(index, 0) << prop;
    return node.values.at(static_cast<size_t>(index));
}

// The node has no class name and no values, only raw bytes, and stands for a block the player
// skips.
GameNode Opaque(std::string bytes) {
    GameNode node;
    node.opaqueBlock = std::move(bytes);
    return node;
}

// A child block of the given class name and raw body.
std::string BlockNamed(std::string_view className, std::string_view body = "") {
    // The name goes through WriteStr, the file's own string encoding, so the block begins the way
    // an element does; the body is appended as raw bytes.
    std::string block;
    WriteStr(block, className);
    block += body;
    return block;
}

// The value is copied bit for bit rather than computed, so NaNs with chosen payloads reach the
// writer with exactly those bits.
double FromBits(uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Texts that a literal block cannot carry as they are, or only with care.
const std::vector<std::string> kTrickyTexts = {
    "",
    "a = 1;",
    "a = 1;\r\nb = 2;\r\n",
    "x\r\n  indented\r\ny",
    "a\r\n\r\n\r\n",
    "line\n",
    "line\n\n\n",
    "  leading spaces\nnext",
    "\n\n  after empty lines\n",
    "\ttab\tinside\n\t",
    "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!",  // Cyrillic in code page 1251
    "\x98 undefined byte\n",
    "quote \" and back\\slash",
    std::string("nul\0byte\n", 9),
    "\x01\x1F\x7F\x1B",
    "mixed\r\nline\nends",
    "stray\rCR",
    "trailing spaces   ",
    "last line blank\n   ",
    " \n",
    "\n",
    "\n\n",
    "\r\n",
    "   ",
    "# not a comment\n- not: [a, list]\n",
    "key: value",
    "true",
    "123",
    "~",
    "|-",
    "--- \n...\n",
    "\xA0\xAD non-breaking space and soft hyphen",
};

// Fills every property with a value that stresses its writer: extreme and
// unnamed ordinals, awkward reals, tricky texts. `seed` varies the picks.
void FillAll(GameNode& node, size_t seed) {
    // Every list is indexed modulo its size, so each seed shifts which value a property gets. The
    // ints include both 32-bit extremes and values beyond one and two bytes.
    const std::vector<int32_t> ints = {INT32_MIN, INT32_MAX, -1, 300, 70000, 0, 42};
    // The high-bit words land in int32_t as negative numbers, yet they must come back as the same
    // words.
    const std::vector<int32_t> words = {static_cast<int32_t>(0xFFFFFFFFu), static_cast<int32_t>(0x80000000u), 0x504,
                                        0x00FFFFFF};
    // Values other than 0 and 1 must survive too, so the source cannot reduce a bool to plain true
    // or false.
    const std::vector<int32_t> bools = {0, 1, 5, 256};
    // 7 and -1 lie outside the named anchors, so they exercise the ordinals that have no name.
    const std::vector<int32_t> anchors = {0, 1, 2, 7, -1};
    // The list holds signed zero, the smallest and largest subnormals, infinities and three
    // different NaN bit patterns. ExpectSameTree compares reals with memcmp, so each must come
    // back bit for bit.
    const std::vector<double> reals = {
        0.1, -0.0, 1e300, 5e-324, 2.2250738585072009e-308, std::nan(""), FromBits(0xFFF8000000000000ull),
        FromBits(0x7FF8000000000123ull), HUGE_VAL, -HUGE_VAL, 123456.789, -1.5};
    const TZorClass& cls = *FindClass(node.className);
    for (size_t i = 0; i < cls.props.size(); ++i) {
        // Neighbouring properties take neighbouring entries. For example, with seed 7, property 2
        // has pick 9 and takes ints[9 % 7] = ints[2] = -1.
        size_t pick = seed + i;
        RawValue& v = node.values[i];
        // Only the RawValue field that the property's kind reads is set; the other fields keep
        // their defaults from Node.
        switch (cls.props[i].kind) {
            case PropKind::UInt32:
                v.i = words[pick % words.size()];
                break;
            case PropKind::Bool:
                v.i = bools[pick % bools.size()];
                break;
            case PropKind::PosHor:
            case PropKind::PosVert:
                v.i = anchors[pick % anchors.size()];
                break;
            case PropKind::Real:
                v.r = reals[pick % reals.size()];
                break;
            case PropKind::String:
            case PropKind::Script:
                v.s = kTrickyTexts[pick % kTrickyTexts.size()];
                break;
            // Any kind not listed above is given an integer.
            default:
                v.i = ints[pick % ints.size()];
        }
    }
}

// Every class, each where it may live, plus blocks the player skips.
GameNode EveryClassTree() {
    // The seed grows by 7 for each node, so successive nodes start at different offsets into every
    // list.
    size_t seed = 0;
    auto filled = [&](const TZorClass& cls) {
        GameNode node = Node(cls);
        FillAll(node, seed);
        seed += 7;
        return node;
    };
    // Text nests in text inside a shape inside an image under a screen, and an animation key holds
    // an image. This puts each class at one of the depths the player reads.
    GameNode text = filled(TextClass());
    text.children.push_back(filled(TextClass()));
    GameNode shape = filled(ShapeClass());
    shape.children.push_back(std::move(text));
    GameNode image = filled(ImageClass());
    for (const TZorClass* cls : {&ExScreenClass(), &ExAnimClass(), &EffectClass(), &ImListClass()})
        image.children.push_back(filled(*cls));
    // A block that keeps its trailing line feeds, followed by a comment line.
    EXPECT_TRUE(ImListClass().props.back().IsScript());
    // The EXPECT above makes sure this last property is a script. A text ending in several line
    // feeds needs YAML's keep chomping, and that must hold even with a sibling's comment line
    // after it.
    image.children.back().values.back().s = "keep\n\n\n";
    // This is a skipped block with a name and an empty body, placed among known children of the
    // image.
    image.children.push_back(Opaque(BlockNamed("TBar")));
    image.children.push_back(std::move(shape));
    GameNode screen = filled(ScreenClass());
    screen.children.push_back(std::move(image));
    // TZorAnKey is a known class, but in this place it is carried as opaque bytes and must come
    // back unchanged.
    screen.children.push_back(Opaque(BlockNamed("TZorAnKey", "refused under a screen")));
    screen.children.push_back(Opaque(BlockNamed("TFoo", std::string(100, '\xAB'))));
    // A single byte and an empty block are also kept as they are.
    screen.children.push_back(Opaque("\x02"));
    screen.children.push_back(Opaque(""));

    GameNode key = filled(AnKeyClass());
    key.children.push_back(filled(ImageClass()));
    GameNode anim = filled(AnimClass());
    anim.children.push_back(std::move(key));

    GameNode root = filled(DBClass());
    root.children.push_back(std::move(screen));
    root.children.push_back(std::move(anim));
    return root;
}

// Unpacks the file, packs the source again and returns the new file's bytes.
std::string RoundTrip(std::string_view file) {
    // Each stage adds its error to the failure. On any failure the function returns an empty
    // string, so the caller's equality check fails instead of crashing. The YAML is printed with a
    // pack error to show what was being read.
    std::string error;
    std::optional<GameNode> parsed = ParseGameFile(file, error);
    EXPECT_TRUE(parsed) << error;
    if (!parsed) return {};
    std::string yaml = UnpackToYaml(*parsed);
    std::optional<GameNode> packed = PackFromYaml(yaml, "src.yaml", error);
    EXPECT_TRUE(packed) << error << "\n" << yaml;
    return packed ? WriteGameFile(*packed) : std::string();
}

// Compares the trees field by field and recurses with paths such as root/0/2, which SCOPED_TRACE
// attaches to every failure below.
void ExpectSameTree(const GameNode& a, const GameNode& b, const std::string& path = "root") {
    SCOPED_TRACE(path);
    EXPECT_EQ(a.className, b.className);
    EXPECT_EQ(a.opaqueBlock, b.opaqueBlock);
    ASSERT_EQ(a.values.size(), b.values.size());
    for (size_t i = 0; i < a.values.size(); ++i) {
        EXPECT_EQ(a.values[i].i, b.values[i].i) << "value " << i;
        // memcmp judges reals by their bits, because NaN never equals itself and -0.0 equals 0.0
        // under ==.
        EXPECT_EQ(std::memcmp(&a.values[i].r, &b.values[i].r, sizeof(double)), 0) << "value " << i;
        EXPECT_EQ(a.values[i].s, b.values[i].s) << "value " << i;
    }
    ASSERT_EQ(a.children.size(), b.children.size());
    for (size_t i = 0; i < a.children.size(); ++i)
        ExpectSameTree(a.children[i], b.children[i], path + "/" + std::to_string(i));
}

TEST(GameSourceTest, PackOfUnpackGivesBackEveryFileByteForByte) {
    // The player reads the root as TZorDB whatever its name says.
    for (const char* rootName : {"TZorDB", "TZorScreen", "null", ""}) {
        GameNode root = EveryClassTree();
        // Whatever name the root carries, including an empty one, must be written back exactly as
        // it was read.
        root.className = rootName;
        std::string file = WriteGameFile(root);
        EXPECT_EQ(RoundTrip(file), file) << rootName;
    }
}

TEST(GameSourceTest, RandomTextsSurviveTheRoundTrip) {
    // Short strings over the characters that trouble YAML scalars; each
    // element carries a dozen of them in its scripts and string properties.
    const std::string alphabet =
        std::string("ab \t\n\r#:-\"\\'|>&*!%@`", 21) + std::string("\0\x98\xC0\xFF\x7F\x85\x1B", 7);
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(1251);
    GameNode root = Node(DBClass());
    GameNode screen = Node(ScreenClass());
    for (int element = 0; element < 150; ++element) {
        GameNode image = Node(ImageClass());
        for (size_t i = 0; i < image.values.size(); ++i) {
            // Only properties stored as text get random characters; the others keep their
            // defaults.
            if (ImageClass().props[i].Encoding() != PropEncoding::Str) continue;
            std::string& s = image.values[i].s;
            // Each text gets from 0 to 13 characters.
            for (size_t n = random() % 14; n > 0; --n) s += alphabet[random() % alphabet.size()];
        }
        screen.children.push_back(std::move(image));
    }
    root.children.push_back(std::move(screen));
    std::string file = WriteGameFile(root);
    EXPECT_EQ(RoundTrip(file), file);
}

// The file is built by hand with fewer values than the classes define. The test compares the
// parsed trees rather than the bytes, because packing may write the counts differently.
TEST(GameSourceTest, ShortValueCountsComeBackAsTheSameValues) {
    std::string screen;
    WriteStr(screen, "TZorScreen");
    WriteI32(screen, 2);  // Key and Id only
    WriteI32(screen, 7);
    WriteStr(screen, "intro");
    std::string image;
    WriteStr(image, "TZorImage");
    WriteI32(image, 0);
    WriteStr(screen, image);
    std::string file;
    WriteStr(file, "TZorDB");
    // The root's five values are Key, Id, X, Y and Vis, the first five properties in the order the
    // unpacked YAML lists them.
    WriteI32(file, 5);
    WriteI32(file, 1);
    WriteStr(file, "game");
    WriteI32(file, 10);
    WriteI32(file, 20);
    WriteI32(file, 0);
    // The screen, with its image inside, is added as one string through WriteStr, the way every
    // child block is stored.
    WriteStr(file, screen);

    std::string error;
    std::optional<GameNode> original = ParseGameFile(file, error);
    ASSERT_TRUE(original) << error;
    std::optional<GameNode> again = ParseGameFile(RoundTrip(file), error);
    ASSERT_TRUE(again) << error;
    ExpectSameTree(*original, *again);
}

// Pins the exact YAML text: quoting, anchor names, hex words, boolean spellings, real formatting,
// block literal headers and the comment that precedes an opaque block.
TEST(GameSourceTest, WritesValuesTheWayAuthorsReadThem) {
    GameNode image = Node(ImageClass());
    Value(image, "Id").s = "\xCA\xED\xEE\xEF\xEA\xE0";  // Кнопка
    Value(image, "PosHor").i = 1;
    // 9 has no anchor name, so it is written as a number, while 1 is written as phCenter.
    Value(image, "PosVert").i = 9;
    Value(image, "MousedVis").i = 0;
    Value(image, "hxColor").i = static_cast<int32_t>(0xFF00FF00u);
    Value(image, "rX").r = 0.1;
    Value(image, "exInit").s = "a = 1;\r\n  b = 2;\r\n";
    Value(image, "exMouseUp").s = "  Play();";
    // A lone CR cannot sit in a block literal, so this text falls back to a double-quoted scalar
    // with \r.
    Value(image, "exMouseIn").s = "x\ry";
    GameNode screen = Node(ScreenClass());
    screen.children.push_back(std::move(image));
    screen.children.push_back(Opaque(BlockNamed("TFoo", "\x01\x02")));
    GameNode root = Node(DBClass());
    root.children.push_back(std::move(screen));

    std::string yaml = UnpackToYaml(root);
    // The output opens with a comment line.
    EXPECT_EQ(yaml.substr(0, 2), "# ");
    EXPECT_TRUE(Holds(yaml, "\nclass: TZorDB\nKey: 0\nId: \"\"\nX: 0\nY: 0\nVis: true\n"));
    EXPECT_TRUE(Holds(yaml, "\nchildren:\n  - class: TZorScreen\n    Key: 0\n"));
    // Screen-level words are written with eight hex digits, even the value 1.
    EXPECT_TRUE(Holds(yaml, "    hxDrawFx: 0x00000001\n"));
    // CRLF text gets a !crlf tag and LF lines, and the inner indentation of b is kept. A text that
    // starts with spaces needs the explicit indent of |2, and - strips the final line feed that
    // the text lacks.
    const char* imageLines[] = {
        "      - class: TZorImage\n",
        "        Id: \"\xD0\x9A\xD0\xBD\xD0\xBE\xD0\xBF\xD0\xBA\xD0\xB0\"\n",
        "        PosHor: phCenter\n        PosVert: 9\n",
        "        Scale: 1.0\n",
        "        hxColor: 0xFF00FF00\n        hxTrans: 255\n",
        "        MousedVis: false\n",
        "        rX: 0.1\n",
        "        exInit: !crlf |\n          a = 1;\n            b = 2;\n",
        "        exMouseUp: |2-\n            Play();\n",
        "        exMouseIn: \"x\\ry\"\n",
    };
    for (const char* line : imageLines) EXPECT_TRUE(Holds(yaml, line));
    // An unknown class's block is written in hex, covering the whole block with its name, under a
    // comment that gives its size.
    EXPECT_TRUE(Holds(yaml,
                      "      # A block of the unknown class TFoo (10 bytes): the player skips it; kept byte for byte.\n"
                      "      - opaque: 0400000054466F6F0102\n"));
}

TEST(GameSourceTest, LeftOutPropertiesTakeInitialValuesAndNamesIgnoreCase) {
    std::string error;
    // Property names match regardless of case, but a name the class lacks is refused with the
    // position of its key.
    std::optional<GameNode> root = PackFromYaml(
        "class: TZorDB\n"
        "children:\n"
        "  - class: TZorScreen\n"
        "    children:\n"
        "      - class: TZorShape\n"
        "        sizex: 5\n"
        "        POSHOR: 3\n"  // no such property on a shape
        "",
        "src.yaml", error);
    EXPECT_FALSE(root);
    EXPECT_EQ(error, "src.yaml:7:9: TZorShape has no property 'POSHOR'");

    // A key with no value and a key set to ~ both leave the property at its initial value, just as
    // a property that is left out does.
    root = PackFromYaml(
        "class: TZorDB\nchildren:\n  - class: TZorScreen\n    children:\n      - class: TZorShape\n        sizex: 5\n"
        "        HXCOLOR: 0x10\n        Id:\n        exInit: ~\n",
        "src.yaml", error);
    ASSERT_TRUE(root) << error;
    // The root sets nothing, so its values must equal the class defaults.
    EXPECT_EQ(root->values, DefaultValues(DBClass()));
    GameNode expected = Node(ShapeClass());
    Value(expected, "SizeX").i = 5;
    Value(expected, "hxColor").i = 0x10;
    ASSERT_EQ(root->children.at(0).children.size(), 1u);
    EXPECT_EQ(root->children[0].children[0].values, expected.values);
}

TEST(GameSourceTest, RejectsBadSourcesNamingLineAndColumn) {
    const std::string head = "class: TZorDB\nchildren:\n  - class: TZorScreen\n";
    struct Case {
        std::string yaml;
        std::string error;
    };
    // Each source is paired with its exact message. Lines and columns count from 1 and point at
    // the offending key or value; for example, in "    Key: one" the value starts at column 10.
    const Case cases[] = {
        {"class: TZorDB\nId: [unclosed\n", "src.yaml:3:1: end of sequence flow not found"},
        {"class: TZorDB\nId: *nowhere\n", "src.yaml:2:5: the referenced anchor is not defined"},
        {"", "src.yaml: the file holds no element"},
        {"class: TZorDB\n---\nclass: TZorDB\n", "src.yaml:3:1: a game source holds one document"},
        {"- class: TZorDB\n", "src.yaml:1:1: expected an element: a mapping with its class and properties"},
        {"Key: 1\n", "src.yaml:1:1: the element has no 'class'"},
        {head + "  - class: TZorImagee\n", "src.yaml:4:12: unknown class TZorImagee"},
        {head + "  - class: tzorscreen\n", "src.yaml:4:12: unknown class tzorscreen (did you mean TZorScreen?)"},
        {head + "  - class: TZorAnKey\n",
         "src.yaml:4:12: TZorAnKey cannot be a child of TZorDB (it can be a child of TZorAnim)"},
        {head + "    children:\n      - class: TZorDB\n",
         "src.yaml:5:16: TZorDB cannot be a child of TZorScreen (it is the root's class)"},
        {head + "    Colour: 1\n", "src.yaml:4:5: TZorScreen has no property 'Colour'"},
        {head + "    Key: 1\n    KEY: 2\n", "src.yaml:5:5: property KEY is given twice"},
        {head + "    class: TZorScreen\n", "src.yaml:4:5: 'class' is given twice"},
        {head + "    Key: one\n", "src.yaml:4:10: Key: expected an integer, found \"one\""},
        {head + "    Key: \"1\"\n", "src.yaml:4:10: Key: expected an integer, found the quoted text \"1\""},
        {head + "    Key: 1.5\n", "src.yaml:4:10: Key: expected an integer, found \"1.5\""},
        {head + "    Key: 4294967296\n", "src.yaml:4:10: Key: 4294967296 does not fit in 32 bits"},
        {head + "    Key: -2147483649\n", "src.yaml:4:10: Key: -2147483649 does not fit in 32 bits"},
        {head + "    Key:\n", "src.yaml:4:5: Key: no value; expected an integer"},
        {head + "    Key: [1]\n", "src.yaml:4:10: Key: expected an integer, found a sequence"},
        {head + "    Vis: yes\n", "src.yaml:4:10: Vis: expected true or false, found \"yes\""},
        {head + "    SizeX: !f64 0x10\n", "src.yaml:4:12: SizeX: expected an integer, found \"0x10\""},
        {head + "    Id: {a: 1}\n", "src.yaml:4:9: Id: expected a text"},
        {head + "    Id: !x y\n", "src.yaml:4:9: Id: unknown tag !x"},
        {head + "    Id: \"caf\xC3\xA9 \xE2\x82\xAC\"\n",  // the euro sign is in the code page, é is not
         "src.yaml:4:9: Id: text holds '\xC3\xA9' (U+00E9), which code page 1251 cannot hold"},
        {head + "    exInit: |\n      a\n      b\xE2\x82\xBF\n",
         "src.yaml:4:13: exInit: text holds '\xE2\x82\xBF' (U+20BF), which code page 1251 cannot hold (line 2 of "
         "the text)"},
        {head + "    children: 3\n", "src.yaml:4:15: 'children' must be a sequence of elements"},
        {head + "    children:\n      - opaque: 0A0\n", "src.yaml:5:17: opaque: an odd number of hex digits"},
        {head + "    children:\n      - opaque: 0G\n", "src.yaml:5:17: opaque: 'G' is not a hex digit"},
        {head + "    children:\n      - opaque: 00\n        class: TZorImage\n",
         "src.yaml:5:9: an opaque block takes no other keys"},
        {"opaque: 00\n", "src.yaml:1:1: the root cannot be an opaque block"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(PackFromYaml(c.yaml, "src.yaml", error)) << c.yaml;
        EXPECT_EQ(error, c.error) << c.yaml;
    }

    // A kept block naming a class the player reads there is read strictly.
    std::string error;
    // Hex whose bytes name a class the player reads is parsed as that element and must be well
    // formed. The message gives the offset in the packed file.
    EXPECT_FALSE(
        PackFromYaml(head + "    children:\n      - opaque: 09000000545A6F72496D616765FF\n", "src.yaml", error));
    EXPECT_TRUE(Holds(error,
                      "src.yaml: an opaque block holds an element the player would read, and it is malformed "
                      "(packed file offset "));
}

// Deeper blocks are ones the player skips; unpack keeps them opaque, so a
// source never needs to nest elements deeper than the player reads them.
TEST(GameSourceTest, RefusesSourcesNestedDeeperThanThePlayerReads) {
    std::string yaml = "class: TZorDB\nchildren:\n  - class: TZorScreen\n    children:\n";
    std::string indent = "      ";
    // The loop starts at depth 2, below the root and the screen, and adds nested shapes until it
    // is one level past kMaxTreeDepth.
    for (int depth = 2; depth <= kMaxTreeDepth + 1; ++depth) {
        yaml += indent + "- class: TZorShape\n" + indent + "  children:\n";
        indent += "    ";
    }
    std::string error;
    EXPECT_FALSE(PackFromYaml(yaml, "deep.yaml", error));
    EXPECT_TRUE(Holds(error, "elements nest deeper than " + std::to_string(kMaxTreeDepth) + " levels"));
}

// Each line gives the depth, two spaces of indentation per level, class, Key, Id, position, Order
// and the non-empty scripts, or - when there are none. An Id is quoted when it is empty or holds a
// space or a quote, and is shown in UTF-8.
TEST(TreeListingTest, ListsEveryElementInPreOrder) {
    GameNode root = Node(DBClass());
    Value(root, "Id").s = "game";
    Value(root, "exInit").s = "x = 1;";
    Value(root, "exExit").s = "y = 2;";
    GameNode screen = Node(ScreenClass());
    Value(screen, "Key").i = 3;
    Value(screen, "Id").s = "main room";
    Value(screen, "X").i = -4;
    Value(screen, "Y").i = 5;
    Value(screen, "Order").i = 2;
    GameNode image = Node(ImageClass());
    Value(image, "Key").i = 4;
    Value(image, "Id").s = "\xE4\xE2\xE5\xF0\xFC";  // дверь
    Value(image, "X").i = 100;                      // rX and rY win
    Value(image, "rX").r = 2.5;
    Value(image, "rY").r = -3.5;
    Value(image, "exMouseUp").s = "Go();";
    GameNode key = Node(AnKeyClass());
    Value(key, "Id").s = "a\"b";
    screen.children.push_back(std::move(image));
    screen.children.push_back(Opaque(BlockNamed("TFoo", "xyz")));
    root.children.push_back(std::move(screen));
    GameNode anim = Node(AnimClass());
    anim.children.push_back(std::move(key));
    root.children.push_back(std::move(anim));

    // The image's reals 2.5 and -3.5 are listed as the position 2,-4, in place of its X.
    EXPECT_EQ(TreeListing(root),
              "0 TZorDB Key=0 Id=game pos=0,0 Order=0 scripts=exInit,exExit\n"
              "1   TZorScreen Key=3 Id=\"main room\" pos=-4,5 Order=2 scripts=-\n"
              "2     TZorImage Key=4 Id=\xD0\xB4\xD0\xB2\xD0\xB5\xD1\x80\xD1\x8C pos=2,-4 Order=0 scripts=exMouseUp\n"
              "2     (skipped block of class TFoo, 11 bytes)\n"
              "1   TZorAnim Key=0 Id=\"\" pos=0,0 Order=0 scripts=-\n"
              "2     TZorAnKey Key=0 Id=\"a\\\"b\" pos=0,0 Order=0 scripts=-\n");
}

}  // namespace
}  // namespace zorvik
