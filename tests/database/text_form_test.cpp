// The text form of every kind of value, at its edges.
#include "text_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace db::detail;

TEST(TextForm, Integers) {
    EXPECT_EQ(IntegerText(0), "0");
    EXPECT_EQ(IntegerText(255), "255");
    EXPECT_EQ(IntegerText(-32768), "-32768");
    EXPECT_EQ(IntegerText(2147483647), "2147483647");
    // Written as a subtraction because 2147483648 doesn't fit an int, so the literal with a minus
    // sign would have a wider type.
    EXPECT_EQ(IntegerText(-2147483647 - 1), "-2147483648");
}

// A single gets four decimals and a double eight. The float nearest to 0.1 is slightly above it,
// and four decimals round that away.
TEST(TextForm, RealsWithFixedDecimals) {
    EXPECT_EQ(SingleText(30.0f), "30.0000");
    EXPECT_EQ(SingleText(-0.5f), "-0.5000");
    EXPECT_EQ(SingleText(0.1f), "0.1000");
    EXPECT_EQ(DoubleText(30.0), "30.00000000");
    EXPECT_EQ(DoubleText(12.9), "12.90000000");
    EXPECT_EQ(DoubleText(-12.345), "-12.34500000");
    // 1e300 has 301 digits before the point; the point and eight decimals add 9.
    EXPECT_EQ(DoubleText(1e300).size(), 301u + 9u);  // no truncation of a long number
}

// The value counts ten-thousandths: 12345678 is 1234.5678, and -30000 loses its zeros and the
// point to become -3. The smallest 64-bit value has no positive counterpart in its type, so the
// sign can't be removed by plain negation.
TEST(TextForm, CurrencyDropsTrailingZeros) {
    struct Case {
        std::int64_t value;
        const char* text;
    } cases[] = {
        {125000, "12.5"},
        {12345678, "1234.5678"},
        {-30000, "-3"},
        {0, "0"},
        {1, "0.0001"},
        {-1, "-0.0001"},
        {10000000000000, "1000000000"},
        {std::numeric_limits<std::int64_t>::max(), "922337203685477.5807"},
        {std::numeric_limits<std::int64_t>::min(), "-922337203685477.5808"},
    };
    for (const Case& c : cases) EXPECT_EQ(CurrencyText(c.value), c.text) << c.value;
}

// The whole part counts days from 1899-12-30 and the fraction is a time of day that runs forward
// even in negative values. So -1.25 is one day back, then 06:00, and -0.5 gives the same text as
// 0.5 would. Seconds are rounded: 86399.6 becomes 86400, which is midnight of the next day.
TEST(TextForm, Dates) {
    struct Case {
        double days;
        const char* text;
    } cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {1.5, "1899-12-31 12:00:00"},
        {-1.25, "1899-12-29 06:00:00"},  // before 1899-12-30 the time keeps no sign
        {-0.5, "1899-12-30 12:00:00"},
        {46023.0, "2026-01-01 00:00:00"},
        {45351.75, "2024-02-29 18:00:00"},
        {45000.0 + 86399.6 / 86400.0, "2023-03-16 00:00:00"},  // rounds up into the next day
        {45000.0 + 3661.0 / 86400.0, "2023-03-15 01:01:01"},
        {-657434.0, "0100-01-01 00:00:00"},
        {2958465.0 + 86399.0 / 86400.0, "9999-12-31 23:59:59"},
    };
    for (const Case& c : cases) EXPECT_EQ(DateText(c.days), c.text) << c.days;
    // Outside Jet's range there is no date.
    EXPECT_EQ(DateText(3e6), "");
    EXPECT_EQ(DateText(-7e5), "");
    // Every ordered comparison with NaN is false, so a range check that only asks for too small or
    // too large would let it through.
    EXPECT_EQ(DateText(std::nan("")), "");
    EXPECT_EQ(DateText(std::numeric_limits<double>::infinity()), "");
}

TEST(TextForm, FixedWords) {
    EXPECT_EQ(BoolText(true), "TRUE");
    EXPECT_EQ(BoolText(false), "FALSE");
    EXPECT_STREQ(BlobText(), "[BLOB]");
    EXPECT_STREQ(UnknownText(), "UN_KNOW");
}

TEST(TextForm, JetTextPlainAndCompressed) {
    std::string out;
    // UTF-16 with the low byte first; the last four bytes are the surrogate pair D83D DE00, which
    // must become one character.
    const std::uint8_t plain[] = {0x4E, 0x00, 0x2D, 0x4E, 0x87, 0x65, 0x3D, 0xD8, 0x00, 0xDE};  // N中文😀
    AppendJetText(plain, sizeof plain, out);
    EXPECT_EQ(out, "N中文😀");

    // AppendJetText adds to its output, so the string is emptied before each case.
    out.clear();
    // FF FE, "ab" one byte each, zero, 中 in two bytes, zero, "c".
    const std::uint8_t compressed[] = {0xFF, 0xFE, 'a', 'b', 0x00, 0x2D, 0x4E, 0x00, 'c'};
    AppendJetText(compressed, sizeof compressed, out);
    EXPECT_EQ(out, "ab中c");

    out.clear();
    const std::uint8_t odd[] = {'a', 0x00, 'b'};  // a stray last byte is no character
    AppendJetText(odd, sizeof odd, out);
    EXPECT_EQ(out, "a");

    out.clear();
    // Half a surrogate pair is no character, so each one becomes U+FFFD, EF BF BD in UTF-8. The
    // length passed is in 16-bit units, not bytes.
    const std::uint16_t lone[] = {0xD800, 'x', 0xDC00};
    AppendUtf16(lone, 3, out);
    EXPECT_EQ(out, "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

// Byte 0 holds the sign, 0x80 for negative; the other 16 are four 32-bit words, the most
// significant first. Bytes 13 and 14 are the low end of the last word: 0x3039 is 12345, and a
// scale of 3 makes it 12.345.
TEST(TextForm, DecimalToDouble) {
    std::uint8_t bytes[17] = {};
    bytes[13] = 0x39;  // 12345: the least significant word last, each word little-endian
    bytes[14] = 0x30;
    EXPECT_DOUBLE_EQ(DecimalToDouble(bytes, 3), 12.345);
    bytes[0] = 0x80;
    EXPECT_DOUBLE_EQ(DecimalToDouble(bytes, 3), -12.345);
    EXPECT_DOUBLE_EQ(DecimalToDouble(bytes, 0), -12345.0);
    std::uint8_t big[17] = {};
    big[1] = 1;  // 2^96
    EXPECT_DOUBLE_EQ(DecimalToDouble(big, 0), std::ldexp(1.0, 96));
}
