/*
 * Turns stored field values into the text shown for them, and Jet's text and decimal bytes into
 * UTF-8 and double. The number and date functions are independent of one another and return a new
 * string, while the text functions append to the caller's string and leave what it already holds.
 * Jet text passes through three steps: the bytes become UTF-16 units, the units become code
 * points, and the code points become UTF-8. The only state kept between calls is a scratch buffer,
 * one per thread.
 */
#include "text_form.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace db::detail {

namespace {

std::string Format(const char* format, double value) {
    char buffer[400];  // "%.8f" of the largest double needs 309 digits before the point
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    if (n < 0) return std::string();
    // snprintf returns the length it wanted, which can exceed what it wrote, so the length is
    // capped at the characters really in the buffer.
    return std::string(buffer, static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n)
                                                                            : sizeof buffer - 1);
}

// Does not check cp itself: AppendUtf16 replaces lone surrogates before calling. U+20AC, for
// example, takes the three-byte branch and gives E2 82 AC.
void AppendCodePoint(std::uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // Moves day 0 to 0000-03-01. With years starting in March the leap day comes last, so month
    // lengths need no leap-year case.
    z += 719468;
    // Division truncates toward zero, so a negative z is first lowered by 146096 to round down;
    // doe then stays within 0..146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so 10 and 11 are January and February, which belong to the next
    // civil year.
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

}  // namespace

std::string IntegerText(std::int64_t value) {
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%" PRId64, value);
    return std::string(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
}

std::string SingleText(float value) { return Format("%.4f", static_cast<double>(value)); }

std::string DoubleText(double value) { return Format("%.8f", value); }

std::string CurrencyText(std::int64_t tenThousandths) {
    const bool negative = tenThousandths < 0;
    // Magnitude in unsigned arithmetic so that the smallest value has one too.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                             : static_cast<std::uint64_t>(tenThousandths);
    // The sign is written apart from the digits because the whole part of -0.5 is 0 and would lose
    // it.
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / 10000);
    unsigned fraction = static_cast<unsigned>(magnitude % 10000);
    if (fraction != 0) {
        int digits = 4;
        // Drops trailing zeros, and digits keeps the leading ones: 125000 leaves 5 with one digit,
        // ".5", while 500 leaves 5 with two digits, ".05".
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, ".%0*u", digits, fraction);
        text += buffer;
    }
    return text;
}

std::string DateText(double days) {
    // Jet's own range: 100-01-01 to 9999-12-31 (23:59:59). Anything else is no date.
    if (!std::isfinite(days) || days < -657435.0 || days >= 2958466.0) return std::string();
    // The whole part counts days from 1899-12-30 and the fraction, without its sign, is the
    // time of day, as Jet stores dates before 1899-12-30.
    const double whole = std::trunc(days);
    // Days of -1.25 mean day -1 at 06:00, so 1899-12-29 06:00:00, not 18:00 on the day before.
    const double fraction = std::fabs(days - whole);
    std::int64_t day = static_cast<std::int64_t>(whole);
    std::int64_t seconds = std::llround(fraction * 86400.0);
    // Rounding can reach a full day: a fraction of 0.999999 gives 86400 seconds, which must become
    // 00:00:00 of the next day rather than 24:00:00.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++day;
    }
    std::int64_t year = 0;
    unsigned month = 0, dayOfMonth = 0;
    // 25569 is the number of days from 1899-12-30 to 1970-01-01, the day CivilFromDays counts
    // from.
    CivilFromDays(day - 25569, year, month, dayOfMonth);
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%04" PRId64 "-%02u-%02u %02u:%02u:%02u", year,
                                month, dayOfMonth, static_cast<unsigned>(seconds / 3600),
                                static_cast<unsigned>(seconds / 60 % 60),
                                static_cast<unsigned>(seconds % 60));
    return std::string(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
}

std::string BoolText(bool value) { return value ? "TRUE" : "FALSE"; }

void AppendUtf16(const std::uint16_t* units, std::size_t count, std::string& out) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t u = units[i];
        // The test of i + 1 must come before units[i + 1] is read. D83D DE00 combines to U+1F600,
        // and the extra ++i skips the second half.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            AppendCodePoint(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u), out);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendCodePoint(0xFFFD, out);
        } else {
            AppendCodePoint(u, out);
        }
    }
}

void AppendJetText(const std::uint8_t* bytes, std::size_t size, std::string& out) {
    // Reused between calls to save allocations, so it must be cleared first.
    thread_local std::u16string units;
    units.clear();
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // Compressed: one byte a character, a zero byte switching to two bytes a character
        // and back.
        bool compressed = true;
        std::size_t i = 2;
        while (i < size) {
            // FF FE 41 00 AC 20 00 42 reads as 41, then the unit 20AC, then 42. The switching
            // zeros are not output.
            if (bytes[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                units.push_back(bytes[i]);
                ++i;
            } else if (i + 1 < size) {
                units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
                i += 2;
            } else {
                // A single byte left over cannot form a unit and is dropped, as in the
                // uncompressed loop below.
                break;
            }
        }
    } else {
        for (std::size_t i = 0; i + 1 < size; i += 2)
            units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    AppendUtf16(reinterpret_cast<const std::uint16_t*>(units.data()), units.size(), out);
}

double DecimalToDouble(const std::uint8_t* bytes, int scale) {
    long double mantissa = 0;
    bool exact = true;  // the mantissa fits in a double's 53 bits
    std::uint64_t high = 0;
    for (int word = 0; word < 4; ++word) {
        const std::uint8_t* w = bytes + 1 + 4 * word;
        const std::uint32_t v = static_cast<std::uint32_t>(w[0]) | (static_cast<std::uint32_t>(w[1]) << 8) |
                                (static_cast<std::uint32_t>(w[2]) << 16) |
                                (static_cast<std::uint32_t>(w[3]) << 24);
        mantissa = mantissa * 4294967296.0L + v;
        // high holds only the lower two words, so it is the whole mantissa only when the upper two
        // are zero.
        if (word < 2) {
            if (v != 0) exact = false;
        } else if (word == 2) {
            high = v;
        } else {
            high = (high << 32) | v;
        }
    }
    if (high >= (std::uint64_t{1} << 53)) exact = false;
    const bool negative = (bytes[0] & 0x80) != 0;
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double value;
    if (scale < 0) scale = 0;
    // Powers of ten up to 1e22 are exact in a double, so with an exact mantissa the one division
    // rounds only once: 12345 with scale 2 gives the double nearest 123.45. Other values go
    // through long double.
    if (exact && scale <= 22) {
        value = static_cast<double>(high) / kPow10[scale];
    } else {
        value = static_cast<double>(mantissa / std::pow(10.0L, static_cast<long double>(scale)));
    }
    return negative ? -value : value;
}

}  // namespace db::detail
