/*
 * Tests the YAML scalar helpers against yaml-cpp. Each text written by RealScalar, DoubleQuoted or
 * BlockLiteral is loaded back through ReadBack and must give the original value. RealScalar must
 * also produce the shortest exact spelling, with special forms for infinities and NaNs. The
 * readers ReadRealScalar and ReadIntegerScalar must accept only the listed spellings, and
 * FitsBlockLiteral must refuse texts a literal block cannot carry.
 */
#include "tools/yaml_scalars.h"

#include <yaml-cpp/yaml.h>

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace zorvik {
namespace {

uint64_t Bits(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

double FromBits(uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// What yaml-cpp reads back from `key: <scalar>` ending a document.
YAML::Node ReadBack(const std::string& scalar) {
    // A line feed is added only when the text lacks one, so a block literal keeps its own final
    // line breaks and chomping.
    return YAML::Load("key: " + scalar + (scalar.back() == '\n' ? "" : "\n"))["key"];
}

TEST(RealScalarTest, WritesTheShortestTextThatReadsBackBitForBit) {
    struct Case {
        uint64_t bits;
        const char* text;  // null: whatever to_chars gives
    };
    // Only the default quiet NaN is written as .nan. Any other NaN bit pattern, including the one
    // with the sign bit set, uses a !f64 hex tag so that its bits survive.
    const Case cases[] = {
        {Bits(0.1), "0.1"},
        {Bits(1.0), "1.0"},
        {Bits(-0.0), "-0.0"},
        {Bits(1e300), "1e+300"},
        {Bits(-1234.5), "-1234.5"},
        {Bits(std::numeric_limits<double>::denorm_min()), "5e-324"},
        {Bits(2.2250738585072009e-308), nullptr},  // the largest subnormal
        {Bits(std::numeric_limits<double>::max()), nullptr},
        {Bits(HUGE_VAL), ".inf"},
        {Bits(-HUGE_VAL), "-.inf"},
        {0x7FF8000000000000ull, ".nan"},
        {0xFFF8000000000000ull, "!f64 0xFFF8000000000000"},  // the NaN x86 computes
        {0x7FF8000000000123ull, "!f64 0x7FF8000000000123"},
    };
    for (const Case& c : cases) {
        std::string text = RealScalar(FromBits(c.bits));
        SCOPED_TRACE(text);
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
        YAML::Node node = ReadBack(text);
        // The tag is passed along because a !f64 text is read as raw bits rather than as a
        // decimal.
        std::optional<double> back = ReadRealScalar(node.Scalar(), node.Tag());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(Bits(*back), c.bits);
    }
}

TEST(RealScalarTest, ReadsWhatAuthorsWriteAndRejectsTheRest) {
    const std::pair<const char*, double> good[] = {
        {"2", 2.0}, {"+2.5", 2.5}, {"-3", -3.0}, {"1E3", 1000.0}, {".5", 0.5}, {"+.inf", HUGE_VAL}, {".INF", HUGE_VAL},
    };
    // The tag is passed here as that of a plain, untagged scalar.
    for (const auto& [text, value] : good) EXPECT_EQ(ReadRealScalar(text, "?"), value) << text;
    // Overflow to infinity, hex, a decimal comma and a leading space are all refused.
    for (const char* text : {"", "-", "abc", "1.5x", "1,5", "+-1", "--1", "0x10", "1e999", " 1"})
        EXPECT_FALSE(ReadRealScalar(text, "?").has_value()) << text;
    // !f64 requires hex, and more than 16 hex digits cannot fit in 64 bits.
    EXPECT_FALSE(ReadRealScalar("1.5", "!f64").has_value());
    EXPECT_FALSE(ReadRealScalar("0x1234567890ABCDEF0", "!f64").has_value());
}

TEST(IntegerScalarTest, ReadsDecimalAndHexWithinSixtyFourBits) {
    const std::pair<const char*, int64_t> good[] = {
        {"0", 0},
        {"-2147483648", INT32_MIN},
        {"+17", 17},
        {"0xFFFFFFFF", 0xFFFFFFFFll},
        {"0x00ffffff", 0xFFFFFF},
        {"-0x10", -16},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775807", INT64_MAX},
    };
    for (const auto& [text, value] : good) EXPECT_EQ(ReadIntegerScalar(text), value) << text;
    // Values just past INT64_MAX are refused rather than wrapped.
    for (const char* text : {"", "-", "0x", "1.5", "1e3", "12a", "0xG", "9223372036854775808", "99999999999999999999"})
        EXPECT_FALSE(ReadIntegerScalar(text).has_value()) << text;
}

TEST(DoubleQuotedTest, EscapesWhatYamlCannotCarryAndReadsBack) {
    const std::pair<std::string, std::string> cases[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {R"(a"b\c)", R"("a\"b\\c")"},
        {std::string("\0\a\b\t\n\v\f\r\x1b", 9), R"("\0\a\b\t\n\v\f\r\e")"},
        {"\x01\x7f", R"("\x01\x7F")"},
        {"\xC2\x98", R"("\x98")"},  // U+0098, where byte 0x98 of code page 1251 goes
        {"\xD0\x9F\xD1\x80\xD0\xB8", "\"\xD0\x9F\xD1\x80\xD0\xB8\""},
        {"\xEF\xBB\xBF\xE2\x80\xA8", R"("\uFEFF\u2028")"},
    };
    for (const auto& [text, quoted] : cases) {
        EXPECT_EQ(DoubleQuoted(text), quoted);
        EXPECT_EQ(ReadBack(quoted).Scalar(), text) << quoted;
    }
}

TEST(BlockLiteralTest, HeaderCarriesChompingAndIndentation) {
    // The trailing line feeds choose the chomping: none gives -, one gives a plain |, and more
    // give +. A first line that begins with a space needs the explicit indent digit.
    const std::pair<const char*, const char*> cases[] = {
        {"a", "|-\n  a\n"},
        {"a\n", "|\n  a\n"},
        {"a\n\n", "|+\n  a\n\n"},
        {" a\nb", "|2-\n   a\n  b\n"},
        {"\n\n  x\n", "|2\n\n\n    x\n"},
        {"\tx\n\ny", "|-\n  \tx\n\n  y\n"},
    };
    for (const auto& [text, block] : cases) {
        ASSERT_TRUE(FitsBlockLiteral(text)) << text;
        EXPECT_EQ(BlockLiteral(text, 2), block);
        EXPECT_EQ(ReadBack(BlockLiteral(text, 2)).Scalar(), text) << block;
    }
    // Texts that are empty or only line feeds, or that hold CR, control characters or U+0098, do
    // not fit and must be written another way.
    for (const char* text : {"", "\n", "\n\n", "a\rb", "a\r\n", "a\x01", "a\x7f", "\xC2\x98"})
        EXPECT_FALSE(FitsBlockLiteral(text)) << text;
}

}  // namespace
}  // namespace zorvik
