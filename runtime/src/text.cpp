/*
 * Turns text typed or stored by people into numbers and cuts byte ranges out of strings. The
 * number readers skip blanks, take one sign and read as many digits as fit, so trailing text is
 * ignored and text without a number gives 0. ToNumber folds full-width characters to ASCII before
 * it parses, while ParseWholeNumber reads the bytes as they come. Out-of-range whole numbers stop
 * at the int limits instead of wrapping. The functions share no state.
 */
#include "runtime/text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace rt {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The result is never longer than the input, because three bytes become one and other bytes are
// copied singly.
std::string FoldFullWidth(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    for (size_t i = 0; i < text.size();) {
        // U+FF01..U+FF5E are EF BC 81..EF BD 9E; U+3000 is E3 80 80. Matching the exact byte
        // patterns leaves invalid or truncated sequences untouched.
        if (i + 2 < text.size() && byte(i) == 0xEF && (byte(i + 1) == 0xBC || byte(i + 1) == 0xBD) &&
            (byte(i + 2) & 0xC0) == 0x80) {
            // Rebuilds the code point from the two trailing bytes. EF BC 91 gives F000 + F00 + 11
            // = FF11, and taking off FEE0 leaves 31, the digit 1.
            const unsigned cp = 0xF000u | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu);
            if (cp >= 0xFF01 && cp <= 0xFF5E) {
                out += static_cast<char>(cp - 0xFEE0u);
                i += 3;
                continue;
            }
        }
        if (i + 2 < text.size() && byte(i) == 0xE3 && byte(i + 1) == 0x80 && byte(i + 2) == 0x80) {
            out += ' ';
            i += 3;
            continue;
        }
        out += text[i];
        ++i;
    }
    return out;
}

double ToNumber(std::string_view text) {
    const std::string folded = FoldFullWidth(text);
    const char* const begin = folded.data();
    const char* const end = begin + folded.size();
    const char* p = begin;
    while (p != end && IsBlank(*p)) ++p;

    bool negative = false;
    // The sign is taken here because std::from_chars accepts no leading plus. It is put back at
    // the end.
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* const mantissa = p;
    // Leading zeros are not counted, so "007" gives 1.
    long intDigits = 0;          // significant digits before the point
    long leadingFractionZeros = 0;
    bool anyDigit = false, nonZeroSeen = false;
    while (p != end && IsDigit(*p)) {
        anyDigit = true;
        if (*p != '0' || nonZeroSeen) {
            nonZeroSeen = true;
            ++intDigits;
        }
        ++p;
    }
    if (p != end && *p == '.') {
        const char* q = p + 1;
        while (q != end && IsDigit(*q)) {
            anyDigit = true;
            if (!nonZeroSeen) {
                if (*q == '0') ++leadingFractionZeros;
                else nonZeroSeen = true;
            }
            ++q;
        }
        // A lone point is no number, but "5." is 5.
        if (anyDigit) p = q;
    }
    if (!anyDigit) return 0.0;

    long exponent = 0;  // only for telling overflow from underflow
    if (p != end && (*p == 'e' || *p == 'E')) {
        // The exponent counts only if a digit follows; "2e" and "2e+" are read as 2.
        const char* q = p + 1;
        bool expNegative = false;
        if (q != end && (*q == '+' || *q == '-')) {
            expNegative = *q == '-';
            ++q;
        }
        if (q != end && IsDigit(*q)) {
            while (q != end && IsDigit(*q)) {
                // The cap keeps a long run of exponent digits from overflowing.
                if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
                ++q;
            }
            if (expNegative) exponent = -exponent;
            p = q;
        }
    }

    double value = 0.0;
    const auto result = std::from_chars(mantissa, p, value, std::chars_format::general);
    // from_chars reports overflow and underflow with the same code and leaves value unchanged, so
    // the size of the number must be worked out here. "1e400" gives 0 + 400, hence infinity;
    // "0.001e-400" gives -3 - 400, hence 0.
    if (result.ec == std::errc::result_out_of_range) {
        if (!nonZeroSeen) {
            value = 0.0;
        } else {
            // Decimal magnitude of the first significant digit decides which end was passed.
            const long magnitude =
                (intDigits > 0 ? intDigits - 1 : -(leadingFractionZeros + 1)) + exponent;
            value = magnitude < 0 ? 0.0 : std::numeric_limits<double>::infinity();
        }
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

// Drops the fraction towards zero, so -2.9 gives -2. The range tests come first because converting
// a double that int cannot hold is undefined.
int TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

std::string ToText(int value) { return std::to_string(value); }

// Counts bytes, not characters. A count past the end gives the whole text.
std::string TextLeft(std::string_view text, int count) {
    if (count <= 0) return {};
    return std::string(text.substr(0, static_cast<size_t>(count)));
}

// Positions are bytes counted from 1. A start before the text uses up part of the count: start -1
// with count 3 covers -1, 0 and 1, so one byte is returned. The sums use 64 bits so that a large
// start plus count cannot overflow.
std::string TextMiddle(std::string_view text, int start, int count) {
    if (count <= 0) return {};
    // The window of positions start .. start + count - 1, cut to the bytes that exist.
    const std::int64_t first = std::max<std::int64_t>(start, 1);
    const std::int64_t last = std::min<std::int64_t>(static_cast<std::int64_t>(start) + count - 1,
                                                     static_cast<std::int64_t>(text.size()));
    if (first > last) return {};
    return std::string(text.substr(static_cast<size_t>(first - 1),
                                   static_cast<size_t>(last - first + 1)));
}

int ParseWholeNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t magnitude = 0;
    // The negative limit is one larger, 2147483648, so that INT_MIN itself can be read.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT_MIN) : INT_MAX;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude >= limit) {
            magnitude = limit;  // the rest of the digits cannot bring it back into range
        }
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// Judges one character alone, without regard to its place in the text.
bool AcceptsTypedWholeNumberChar(char32_t ch) { return ch == U'-' || (ch >= U'0' && ch <= U'9'); }

}  // namespace rt
