/*
 * Tests IniTable, which parses INI text and serves lookups, typed reads and in-place edits, and
 * SettingsFile, which loads a table from a path and saves it after every write. Section and key
 * names match ignoring case and values are trimmed. The first duplicate wins, and only the first
 * section of a given name is searched. Lines before any section, comment lines, lines without =
 * and an unterminated last line yield nothing. Written text uses CRLF line ends and keeps
 * comments, blank lines and keys it did not touch.
 */
#include "base/ini.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "base/files.h"
#include "temp_folder.h"

namespace zorvik {
namespace {

using testing::TempFolder;

TEST(IniTable, FindsValuesTheWayProfileFilesDo) {
    // Most lines end in CRLF, but the code page 1251 section uses bare LF, so both endings must
    // split lines.
    const IniTable table = IniTable::FromText(
        "orphan=before any section\r\n"
        "[ Def ]\r\n"
        "  Snd =  80 \t\r\n"
        "snd=duplicate\r\n"
        ";Muz=commented\r\n"
        "  ; FS=commented too\r\n"
        "no equals sign\r\n"
        "Path=C:\\a=b\r\n"
        "Empty=\r\n"
        "[\xC7\xE2\xF3\xEA]\n"  // Звук, and a bare LF line end
        "\xCA\xEB\xFE\xF7=\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5\n"
        "[def]\r\n"
        "Muz=second section of the same name\r\n"
        "Last=no line end");
    struct Case {
        std::string_view section, key;
        std::optional<std::string> value;
    };
    // Snd is found despite the spaces and the tab, and gives the first duplicate. Path keeps every
    // = after the first. Empty is found with an empty value, unlike a missing key. Muz lives only
    // in the second [def] section, so it is not found. The non-ASCII lookup uses different bytes
    // from the stored names yet still matches, so folding is not limited to ASCII here.
    const Case cases[] = {
        {"Def", "Snd", "80"},
        {"DEF", "sNd", "80"},
        {"Def", "Path", "C:\\a=b"},
        {"Def", "Empty", ""},
        {"Def", "Muz", std::nullopt},
        {"Def", "FS", std::nullopt},
        {"Def", "no equals sign", std::nullopt},
        {"Def", "orphan", std::nullopt},
        {"", "orphan", std::nullopt},
        {"Def", "Last", std::nullopt},
        {"\xE7\xC2\xD3\xCA", "\xEA\xCB\xDE\xD7", "\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5"},
        {"Other", "Snd", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(table.Find(c.section, c.key), c.value) << c.section << "/" << c.key;
    // The default is used only for a missing key; an empty value is returned as it is.
    EXPECT_EQ(table.ReadString("Def", "Muz", "50"), "50");
    EXPECT_EQ(table.ReadString("Def", "Empty", "50"), "");
}

TEST(IniTable, ReadsIntegersAsStrToIntDef) {
    struct Case {
        std::string value;
        int32_t expected;
    };
    constexpr int32_t kDef = -77;
    // Decimal values take one sign and leading zeros, and anything outside the int32 range gives
    // the default. $, 0x, 0X and a bare x start hex digits. Hex may use all 32 bits, so $FFFFFFFF
    // reads as -1 and $80000000 as INT32_MIN. Leading zeros past eight digits are allowed, but a
    // ninth significant digit ($100000000) fails. Stray characters, missing digits or a second
    // sign give the default.
    const Case cases[] = {
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", kDef},
        {"-2147483649", kDef},
        {"99999999999999999999", kDef},
        {"$1F", 31},
        {"$1f", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$00000000FF", 255},
        {"$100000000", kDef},
        {"", kDef},
        {"-", kDef},
        {"$", kDef},
        {"0x", kDef},
        {"12abc", kDef},
        {"1 2", kDef},
        {"1.5", kDef},
        {"$G", kDef},
        {"x10", 16},  // as StrToInt: "x" starts hex digits too
        {"--1", kDef},
        {"yes", kDef},
    };
    for (const Case& c : cases) {
        // The value is padded with spaces and looked up with the key K, so trimming and key
        // folding are exercised in every case.
        const IniTable table = IniTable::FromText("[S]\nk= " + c.value + " \n");
        EXPECT_EQ(table.ReadInteger("S", "K", kDef), c.expected) << '"' << c.value << '"';
    }
    // A default-constructed table holds no sections, so every read falls back to the default.
    EXPECT_EQ(IniTable().ReadInteger("S", "k", kDef), kDef);
}

TEST(IniTable, ReadsBooleansThroughIntegers) {
    struct Case {
        std::string_view text;
        bool def;
        bool expected;
    };
    // Values are read as integers and any non-zero one is true. Text such as yes or true is not a
    // number, so it falls back to the default; that is why true with default true gives true. A
    // section without the key gives the default.
    const Case cases[] = {
        {"k=0", true, false},  {"k=1", false, true},  {"k=-1", false, true}, {"k=$10", false, true},
        {"k=yes", false, false}, {"k=true", true, true}, {"", true, true},      {"", false, false},
    };
    for (const Case& c : cases) {
        const IniTable table = IniTable::FromText("[S]\n" + std::string(c.text));
        EXPECT_EQ(table.ReadBool("S", "k", c.def), c.expected) << c.text << " def " << c.def;
    }
}

TEST(IniTable, WritesThroughKeepingEverythingElse) {
    IniTable table = IniTable::FromText(
        "; settings\n"
        "[Def]\n"
        "Snd = 100\n"
        "snd=200\n"
        "\n"
        "[Other]\n"
        "; keep me\n"
        "A=1\n"
        "\n"
        "\n"
        "[DEF]\n"
        "Snd=300\n");
    table.Write("DEF", "SND", "55");        // first key of the first section of that name
    table.Write("def", "Muz", "40");        // new key after the section's last non-blank line
    table.Write("Other", "B", "2");
    table.Write("\xCD\xEE\xE2\xE0\xFF", "K", "\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5");  // a new section
    // Writing a key that exists rewrites its whole line, so Snd = 100 became Snd=55. The value is
    // stored with its spaces, and Find trims them again to 41.
    table.Write("Def", "Muz", " 41 ");

    // Muz goes after Def's last non-blank line, ahead of the blank separator. B follows A, ahead
    // of the two blank lines. The second [DEF] is untouched, and the new section is appended after
    // one blank line. Every line end becomes CRLF, including in the lines that were read with bare
    // LF.
    EXPECT_EQ(table.ToText(),
              "; settings\r\n"
              "[Def]\r\n"
              "Snd=55\r\n"
              "snd=200\r\n"
              "Muz= 41 \r\n"
              "\r\n"
              "[Other]\r\n"
              "; keep me\r\n"
              "A=1\r\n"
              "B=2\r\n"
              "\r\n"
              "\r\n"
              "[DEF]\r\n"
              "Snd=300\r\n"
              "\r\n"
              "[\xCD\xEE\xE2\xE0\xFF]\r\n"
              "K=\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5\r\n");
    EXPECT_EQ(table.Find("def", "muz"), "41");
    // The lookup uses different bytes from those written, yet it finds the new section.
    EXPECT_EQ(table.Find("\xED\xEE\xE2\xE0\xDF", "k"), "\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5");

    IniTable empty;
    // With no earlier text, no blank line is put before the first section.
    empty.Write("Def", "FS", "1");
    EXPECT_EQ(empty.ToText(), "[Def]\r\nFS=1\r\n");
}

TEST(SettingsFile, EveryWriteReachesTheFile) {
    TempFolder root;
    const std::string path = root / "game.ini";
    // The file starts with CRLF line ends and a comment line, and both must survive the writes.
    ASSERT_TRUE(WriteFileAtomically(path, "; volumes\r\n[Def]\r\nSnd=80\r\nFS=0\r\n"));

    SettingsFile settings(path);
    EXPECT_EQ(settings.ReadInteger("def", "snd", 100), 80);
    EXPECT_FALSE(settings.ReadBool("Def", "FS", true));

    // Every call saves the file, so the text on disk is checked straight after the three writes;
    // booleans are stored as 1 or 0.
    EXPECT_TRUE(settings.WriteInteger("Def", "Muz", -5));
    EXPECT_TRUE(settings.WriteBool("Def", "FS", true));
    EXPECT_TRUE(settings.WriteString("Def", "Snd", "90"));
    EXPECT_EQ(ReadWholeFile(path), "; volumes\r\n[Def]\r\nSnd=90\r\nFS=1\r\nMuz=-5\r\n");
    // A new SettingsFile reloads from disk, which shows the value reached the file and not just
    // the table.
    EXPECT_EQ(SettingsFile(path).ReadInteger("Def", "Muz", 0), -5);

    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(root.Path()))
        entries.push_back(entry.path().filename().string());
    // Only game.ini remains, so the saves left no temporary files.
    EXPECT_EQ(entries, std::vector<std::string>{"game.ini"});
}

TEST(SettingsFile, MissingFileStartsEmptyAndFailedSaveIsReported) {
    TempFolder root;
    // A missing file gives an empty table rather than an error, and the first write creates the
    // file.
    SettingsFile fresh(root / "new.ini");
    EXPECT_EQ(fresh.ReadInteger("Def", "Snd", 100), 100);
    EXPECT_TRUE(fresh.WriteBool("Def", "FS", false));
    EXPECT_EQ(ReadWholeFile(root / "new.ini"), "[Def]\r\nFS=0\r\n");

    SettingsFile nowhere(root / "missing/dir.ini");
    // The save fails because the folder does not exist, but the table keeps the value, so reads no
    // longer match the file.
    EXPECT_FALSE(nowhere.WriteInteger("Def", "Snd", 70));
    EXPECT_EQ(nowhere.ReadInteger("Def", "Snd", 100), 70);  // the table still holds the value
}

}  // namespace
}  // namespace zorvik
