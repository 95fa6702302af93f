#include "base/cp1251.h"

#include <iconv.h>

#include <gtest/gtest.h>

namespace zorvik {
namespace {

std::string AllBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

TEST(Cp1251, EveryByteSurvivesARoundTrip) {
    std::string bytes = AllBytes();
    std::optional<std::string> back = Utf8ToCp1251(Cp1251ToUtf8(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, bytes);
}

TEST(Cp1251, MapsLikeTheSystemConverter) {
    iconv_t converter = iconv_open("UTF-8", "CP1251");
    if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "the system has no CP1251 converter";
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98) continue;  // undefined in the code page
        char in = static_cast<char>(b);
        char out[8] = {};
        char* inPtr = &in;
        char* outPtr = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        ASSERT_NE(iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1)) << b;
        EXPECT_EQ(Cp1251ToUtf8(std::string(1, in)), std::string(out, outPtr)) << "byte " << b;
    }
    iconv_close(converter);
}

TEST(Cp1251, NamedCharacters) {
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xC2\x98");
    EXPECT_EQ(Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2 \xA8\xB8 \xB9"), "Привет Ёё №");
    EXPECT_EQ(Utf8ToCp1251("Ёлка — €5"), "\xA8\xEB\xEA\xE0 \x97 \x88" "5");
}

TEST(Cp1251, ReportsWhereUtf8GoesWrong) {
    struct Case {
        std::string_view input;
        std::size_t offset;
    };
    const Case cases[] = {
        {"abc\xFF", 3},                  // never a lead byte
        {"ab\x80", 2},                   // stray continuation
        {"a\xD0", 1},                    // cut off at the end
        {"a\xD0z", 1},                   // continuation missing
        {"\xC0\x80", 0},                 // overlong NUL
        {"ab\xE0\x80\x80", 2},           // overlong three-byte form
        {"\xED\xA0\x80", 0},             // surrogate
        {"x\xF4\x90\x80\x80", 1},        // above U+10FFFF
        {"Ab€\xE4\xB8\xAD", 5},          // 中 is not in the code page
        {"\xD0\x9F\xC3\xA9", 2},         // nor is é
        {"\xF0\x9F\x98\x80", 0},         // nor emoji
    };
    for (const Case& c : cases) {
        std::size_t offset = 999;
        EXPECT_FALSE(Utf8ToCp1251(c.input, &offset)) << c.input;
        EXPECT_EQ(offset, c.offset) << c.input;
    }
    EXPECT_FALSE(Utf8ToCp1251("\xFF"));  // the offset is optional
}

TEST(Cp1251, CaseTablesPairOnlyLatinAndRussianLetters) {
    std::vector<std::pair<int, int>> pairs;  // lower, upper
    for (int c = 'a'; c <= 'z'; ++c) pairs.emplace_back(c, c - 32);
    for (int c = 0xE0; c <= 0xFF; ++c) pairs.emplace_back(c, c - 32);
    pairs.emplace_back(0xB8, 0xA8);

    std::vector<int> paired(256, 0);
    for (auto [lower, upper] : pairs) {
        EXPECT_EQ(UpperCp1251(static_cast<unsigned char>(lower)), upper) << lower;
        EXPECT_EQ(LowerCp1251(static_cast<unsigned char>(upper)), lower) << upper;
        EXPECT_EQ(UpperCp1251(static_cast<unsigned char>(upper)), upper) << upper;
        EXPECT_EQ(LowerCp1251(static_cast<unsigned char>(lower)), lower) << lower;
        paired[lower] = paired[upper] = 1;
    }
    // Everything else, the other Cyrillic letters of the code page (Ђ, Ї, і...) included, stays.
    for (int c = 0; c < 256; ++c) {
        if (paired[c]) continue;
        EXPECT_EQ(UpperCp1251(static_cast<unsigned char>(c)), c) << c;
        EXPECT_EQ(LowerCp1251(static_cast<unsigned char>(c)), c) << c;
    }
}

TEST(Cp1251, StringCaseHelpers) {
    const std::string mixed = "Hello, \xCC\xE8\xF0 \xB8\xA8!";  // "Hello, Мир ёЁ!"
    EXPECT_EQ(UpperCp1251(mixed), "HELLO, \xCC\xC8\xD0 \xA8\xA8!");
    EXPECT_EQ(LowerCp1251(mixed), "hello, \xEC\xE8\xF0 \xB8\xB8!");
    EXPECT_EQ(UpperAscii(mixed), "HELLO, \xCC\xE8\xF0 \xB8\xA8!");

    EXPECT_TRUE(EqualsIgnoreCaseCp1251("\xE7\xE2\xF3\xEA.wav", "\xC7\xC2\xD3\xCA.WAV"));
    EXPECT_TRUE(EqualsIgnoreCaseCp1251("\xB8\xEB\xEA\xE0", "\xA8\xCB\xCA\xC0"));
    EXPECT_TRUE(EqualsIgnoreCaseCp1251("", ""));
    EXPECT_FALSE(EqualsIgnoreCaseCp1251("abc", "abd"));
    EXPECT_FALSE(EqualsIgnoreCaseCp1251("abc", "abcd"));
    EXPECT_FALSE(EqualsIgnoreCaseCp1251("@", "`"));  // differ by 0x20 but are not letters
}

}  // namespace
}  // namespace zorvik
