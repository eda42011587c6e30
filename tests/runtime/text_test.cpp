/*
 * Checks the runtime's text helpers against literal inputs: number reading, full-width folding,
 * truncation, decimal output, byte-based substrings and whole-number entry. The tests call the
 * functions directly and share no state; the longer lists are case tables walked by one loop that
 * puts the input in the failure trace. The two number readers follow different rules: ToNumber
 * folds full-width forms first and gives a double, while ParseWholeNumber does not fold and clamps
 * to the int range.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "runtime/text.h"

namespace {

struct NumberCase {
    const char* text;
    double value;
};

TEST(ToNumber, ReadsTheLeadingDecimalNumberAfterFoldingFullWidth) {
    const double inf = std::numeric_limits<double>::infinity();
    // Reading stops at the first byte that cannot continue the number. An exponent counts only if
    // it has digits, so "1e+" is 1, and "0x1A" ends after its 0.
    const NumberCase cases[] = {
        {"３０", 30},         {"１２．５", 12.5},   {"－５", -5},         {"　３", 3},
        {"12.9", 12.9},       {"-5", -5},           {" 7abc", 7},         {"\t\n 8", 8},
        {"", 0},              {"无", 0},            {"1e3", 1000},        {"2E-2", 0.02},
        {"1e", 1},            {"1e+", 1},           {"3ex", 3},           {"+4", 4},
        {".", 0},             {"-", 0},             {"+", 0},             {"--5", 0},
        {"+-5", 0},           {".5", 0.5},          {"5.", 5},            {"-.5e1", -5},
        {"12 34", 12},        {"0x1A", 0},          {"inf", 0},           {"nan", 0},
        {"1e999", inf},       {"-1e999", -inf},     {"1e-999", 0},        {"0e999", 0},
        {"0.0001e-330", 0},   {"3\xff", 3},         {"\xef\xbc", 0},      {"007", 7},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        const double got = rt::ToNumber(c.text);
        // EXPECT_DOUBLE_EQ accepts a few units in the last place, which would let the largest
        // finite double pass for infinity; overflow needs the exact comparison.
        if (std::isinf(c.value)) {
            EXPECT_EQ(got, c.value);
        } else {
            EXPECT_DOUBLE_EQ(got, c.value);
        }
    }
}

TEST(ToNumber, OneByteTextsOfACodeGiveTheirDigit) {
    for (int d = 0; d <= 9; ++d) EXPECT_EQ(rt::ToNumber(std::string(1, char('0' + d))), d);
}

TEST(FoldFullWidth, MapsOnlyTheFullWidthFormsAndKeepsOtherBytes) {
    // U+FF01 to U+FF5E lie 0xFEE0 above ASCII 0x21 to 0x7E: U+FF21 becomes 0x41, three bytes
    // becoming one.
    EXPECT_EQ(rt::FoldFullWidth("ＡＢＣｘｙｚ１２３！～"), "ABCxyz123!~");
    // The ideographic space U+3000 lies outside that block and needs a mapping of its own.
    EXPECT_EQ(rt::FoldFullWidth("中　文"), "中 文");
    // U+FF00 and U+FF5F lie just outside the folded range.
    EXPECT_EQ(rt::FoldFullWidth("\xef\xbc\x80\xef\xbd\x9f"), "\xef\xbc\x80\xef\xbd\x9f");
    // Truncated or broken sequences stay as they are.
    EXPECT_EQ(rt::FoldFullWidth("a\xef\xbc"), "a\xef\xbc");
    EXPECT_EQ(rt::FoldFullWidth("\xef\xbc\x41\xe3\x80"), "\xef\xbc\x41\xe3\x80");
    // The stray lead byte is kept and scanning resumes at the very next byte, so the full-width 1
    // behind it is still folded.
    EXPECT_EQ(rt::FoldFullWidth("\xe3\xef\xbc\x91"), "\xe3\x31");
    EXPECT_EQ(rt::FoldFullWidth(""), "");
}

TEST(TruncateToInt, TowardZeroClampedNaNZero) {
    EXPECT_EQ(rt::TruncateToInt(2.9), 2);
    EXPECT_EQ(rt::TruncateToInt(-2.9), -2);
    EXPECT_EQ(rt::TruncateToInt(-0.5), 0);
    // These two are in range once the fraction is gone. Larger values must be clamped before the
    // cast, since converting an out-of-range double to int is undefined.
    EXPECT_EQ(rt::TruncateToInt(2147483647.9), INT_MAX);
    EXPECT_EQ(rt::TruncateToInt(-2147483648.9), INT_MIN);
    EXPECT_EQ(rt::TruncateToInt(1e10), INT_MAX);
    EXPECT_EQ(rt::TruncateToInt(-1e10), INT_MIN);
    EXPECT_EQ(rt::TruncateToInt(std::numeric_limits<double>::infinity()), INT_MAX);
    EXPECT_EQ(rt::TruncateToInt(-std::numeric_limits<double>::infinity()), INT_MIN);
    EXPECT_EQ(rt::TruncateToInt(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(rt::TruncateToInt(rt::ToNumber("３０")), 30);
}

TEST(ToText, PlainDecimal) {
    EXPECT_EQ(rt::ToText(0), "0");
    EXPECT_EQ(rt::ToText(1230), "1230");
    EXPECT_EQ(rt::ToText(-1), "-1");
    EXPECT_EQ(rt::ToText(INT_MIN), "-2147483648");
    EXPECT_EQ(rt::ToText(INT_MAX), "2147483647");
}

TEST(TextLeftAndMiddle, CountBytesFromOneAndStopAtTheEnd) {
    EXPECT_EQ(rt::TextLeft("1230", 1), "1");
    EXPECT_EQ(rt::TextLeft("12", 5), "12");
    EXPECT_EQ(rt::TextLeft("", 1), "");
    EXPECT_EQ(rt::TextLeft("12", 0), "");
    EXPECT_EQ(rt::TextLeft("12", -1), "");
    EXPECT_EQ(rt::TextLeft("中", 1), "\xe4");  // bytes, not characters

    EXPECT_EQ(rt::TextMiddle("1230", 2, 1), "2");
    EXPECT_EQ(rt::TextMiddle("1230", 4, 1), "0");
    EXPECT_EQ(rt::TextMiddle("123", 4, 1), "");
    EXPECT_EQ(rt::TextMiddle("-5", 2, 1), "5");
    EXPECT_EQ(rt::TextMiddle("abcdef", 2, 3), "bcd");
    EXPECT_EQ(rt::TextMiddle("abc", 2, 99), "bc");
    EXPECT_EQ(rt::TextMiddle("abc", 2, 0), "");
    EXPECT_EQ(rt::TextMiddle("abc", 2, -1), "");
    // Position 0 lies before the first byte and uses up one of the two counted, leaving only "a".
    EXPECT_EQ(rt::TextMiddle("abc", 0, 2), "a");
    // Start plus count would overflow an int here.
    EXPECT_EQ(rt::TextMiddle("abc", INT_MAX, INT_MAX), "");
    EXPECT_EQ(rt::TextMiddle("abc", INT_MIN, INT_MAX), "");
    EXPECT_EQ(rt::TextMiddle("", 1, 1), "");
}

struct WholeCase {
    const char* text;
    int value;
};

TEST(ParseWholeNumber, ReadsAsTheInputBoxConfirms) {
    // A sign must be followed directly by a digit, and digits beyond even 64 bits still clamp.
    const WholeCase cases[] = {
        {"0012", 12},
        {"12-3", 12},
        {"-5", -5},
        {"", 0},
        {"请输入试题的四位数字编码", 0},
        {" +7", 7},
        {"\t\n 42x", 42},
        {"1230", 1230},
        {"--3", 0},
        {"+-3", 0},
        {"- 3", 0},
        {"1 2", 1},
        {"-", 0},
        {"３", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const WholeCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rt::ParseWholeNumber(c.text), c.value);
    }
}

TEST(AcceptsTypedWholeNumberChar, MinusAndAsciiDigitsOnly) {
    // Each character is judged without its position, so "12-3" can be typed and reads as 12; the
    // parser's leading "+" and blanks cannot be typed.
    for (char32_t c = U'0'; c <= U'9'; ++c) EXPECT_TRUE(rt::AcceptsTypedWholeNumberChar(c));
    EXPECT_TRUE(rt::AcceptsTypedWholeNumberChar(U'-'));
    for (const char32_t c : {U'a', U'Z', U' ', U'+', U'.', U',', U'e', U'\t', U'３', U'－', U'中'}) {
        EXPECT_FALSE(rt::AcceptsTypedWholeNumberChar(c));
    }
}

}  // namespace
