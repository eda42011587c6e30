// Tables from tab-separated UTF-8 text, for jet-build and the tests.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "jet_internal.h"
#include "jet_writer.h"

namespace jet {
namespace {

// The 128 bits give ParseMoney headroom: its digit loop stops once the value passes 2^64, so
// neither the next multiplication by ten nor the final scaling by up to 10000 can wrap.
__extension__ typedef unsigned __int128 U128;

// Carries a message without a position. The parsers below throw it, and ReadTableText catches it
// and puts the path, line number and column name in front.
struct BadText : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Matches the case-sensitive type names first; a plain "Numeric" keeps the precision and scale the
// column came with. On false the column is left untouched.
bool ParseColumnType(const std::string& name, Column& column) {
    static const std::pair<const char*, ColumnType> kTypes[] = {
        {"Bool", ColumnType::Bool},       {"Byte", ColumnType::Byte},
        {"Int", ColumnType::Int},         {"Long", ColumnType::Long},
        {"Money", ColumnType::Money},     {"Float", ColumnType::Float},
        {"Double", ColumnType::Double},   {"DateTime", ColumnType::DateTime},
        {"Text", ColumnType::Text},       {"Memo", ColumnType::Memo},
        {"Ole", ColumnType::Ole},         {"Numeric", ColumnType::Numeric},
        {"Guid", ColumnType::Guid}};
    for (const auto& [text, type] : kTypes) {
        if (name == text) {
            column.type = type;
            return true;
        }
    }
    // Numeric(precision,scale)
    int p = 0, s = 0;
    char tail = 0;
    // The %c must pick up the closing parenthesis, and the check on the last character turns away
    // text trailing after it, such as "Numeric(10,2)x". "Numeric(10,2)" gives precision 10 and
    // scale 2; the scale may not exceed the precision.
    if (name.rfind("Numeric(", 0) == 0 &&
        std::sscanf(name.c_str(), "Numeric(%d,%d%c", &p, &s, &tail) == 3 && tail == ')' &&
        name.back() == ')' && p >= 1 && p <= 28 && s >= 0 && s <= p) {
        column.type = ColumnType::Numeric;
        column.precision = p;
        column.scale = s;
        return true;
    }
    return false;
}

// Yields one field more than there are tabs, so an empty line gives one empty field and a trailing
// tab gives an empty last field. It runs before Unescape, so an escaped tab does not split a
// field.
void SplitTabs(const std::string& line, std::vector<std::string>& fields) {
    fields.clear();
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        fields.emplace_back(line, from, tab == std::string::npos ? std::string::npos : tab - from);
        if (tab == std::string::npos) return;
        from = tab + 1;
    }
}

std::string Unescape(const std::string& field) {
    if (field.find('\\') == std::string::npos) return field;
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        if (++i == field.size()) throw BadText("a lone backslash ends the field");
        switch (field[i]) {
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            default: throw BadText(std::string("unknown escape \\") + field[i]);
        }
    }
    return out;
}

// Accepts the whole string or throws. The leading plus is skipped by hand because from_chars does
// not take one.
std::int64_t ParseInteger(const std::string& s, std::int64_t lo, std::int64_t hi) {
    std::int64_t v = 0;
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    auto r = std::from_chars(b, e, v);
    // Two cases share this message: digits that overflow 64 bits, and a well-formed number outside
    // lo..hi, such as 256 for a Byte column. Other malformed text falls through to the next check.
    if (r.ec == std::errc::result_out_of_range || (r.ec == std::errc() && r.ptr == e && (v < lo || v > hi)))
        throw BadText("'" + s + "' is out of range (" + std::to_string(lo) + ".." +
                      std::to_string(hi) + ")");
    if (r.ec != std::errc() || r.ptr != e || s.empty()) throw BadText("'" + s + "' is not an integer");
    return v;
}

double ParseReal(const std::string& s) {
    double v = 0;
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    auto r = std::from_chars(b, e, v);
    // from_chars also reads "inf" and "nan", which the isfinite test turns away. Unlike strtod it
    // ignores the locale, so the decimal separator is a point on every machine.
    if (r.ec != std::errc() || r.ptr != e || s.empty() || !std::isfinite(v))
        throw BadText("'" + s + "' is not a number");
    return v;
}

// Currency in ten-thousandths: at most four decimals.
std::int64_t ParseMoney(const std::string& s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    U128 whole = 0;
    // Stays at -1 until the point is seen, then counts the digits after it; a second point
    // therefore falls through to the error branch.
    int decimals = -1;
    bool any = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '.' && decimals < 0) {
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            if (decimals >= 0 && ++decimals > 4) throw BadText("'" + s + "' has more than 4 decimals");
            whole = whole * 10 + static_cast<unsigned>(c - '0');
            if (whole > (static_cast<U128>(1) << 64)) throw BadText("'" + s + "' is out of range");
            any = true;
        } else {
            throw BadText("'" + s + "' is not an amount");
        }
    }
    if (!any) throw BadText("'" + s + "' is not an amount");
    // Pads to four decimals: "-0.07" has gathered 7 with two decimals, is multiplied by 100 to 700
    // and returned as -700. Without a point the factor is 10000.
    for (int k = decimals < 0 ? 0 : decimals; k < 4; ++k) whole *= 10;
    // The negative range reaches one further than the positive one. That extreme magnitude, 2^63,
    // does not fit in int64_t before negation, so it is returned as INT64_MIN directly.
    const U128 limit = static_cast<U128>(INT64_MAX) + (negative ? 1 : 0);
    if (whole > limit) throw BadText("'" + s + "' is out of range");
    if (negative) return whole == limit ? INT64_MIN : -static_cast<std::int64_t>(whole);
    return static_cast<std::int64_t>(whole);
}

long DaysFromCivil(long y, long m, long d) {  // days since 1970-01-01, proleptic Gregorian
    // January and February count as the end of the previous year, which puts the leap day last in
    // the year and lets one formula serve for the month lengths.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // Day of the year counted from 1 March: 1 March gives 0, 1 April gives 31.
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 is the distance from 0000-03-01 to 1970-01-01.
    // For 1899-12-30 the sum is 584388 + 109511 - 719468 = -25569.
    return era * 146097 + doe - 719468;
}

// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" to days since 1899-12-30; before that day Jet keeps the
// time of day as a positive fraction below the negative day number.
double ParseDate(const std::string& s) {
    int y, mo, d, h = 0, mi = 0, se = 0, n = 0;
    bool ok = false;
    // %n stores how many characters were read and is not counted in the result, so comparing it
    // with the size rejects trailing text. A date with a time stops here at 10 characters and goes
    // on to the second pattern.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &n) == 3 && static_cast<std::size_t>(n) == s.size())
        ok = true;
    else if (std::sscanf(s.c_str(), "%4d-%2d-%2d%*1[ T]%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &se, &n) == 6 &&
             static_cast<std::size_t>(n) == s.size())
        ok = true;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The order matters: !ok comes first because a failed scan can leave y, mo and d unset, and
    // the month range is checked before it indexes kDays. February is allowed 29 days here; the
    // leap year test follows.
    if (!ok || y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || h > 23 ||
        mi > 59 || se > 59 || h < 0 || mi < 0 || se < 0)
        throw BadText("'" + s + "' is not a date YYYY-MM-DD[ HH:MM:SS]");
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (mo == 2 && d == 29 && !leap) throw BadText("'" + s + "' is not a date");
    const long days = DaysFromCivil(y, mo, d) - DaysFromCivil(1899, 12, 30);
    const double frac = (h * 3600 + mi * 60 + se) / 86400.0;
    // 1899-12-29 06:00 is day -1 with fraction 0.25 and becomes -1.25, not -0.75.
    return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

// Takes two digits per byte in either case. A bare "0x" gives zero bytes, which differs from an
// empty field, read as NULL by ParseValue.
Bytes ParseHex(const std::string& s) {
    std::string h = s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0 ? s.substr(2) : s;
    if (h.size() % 2) throw BadText("'" + s + "' is not hex bytes (odd length)");
    Bytes b;
    for (std::size_t i = 0; i < h.size(); i += 2) {
        int v = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            char c = h[i + k];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) throw BadText("'" + s + "' is not hex bytes");
            v = v * 16 + d;
        }
        b.data.push_back(static_cast<std::uint8_t>(v));
    }
    return b;
}

Value ParseValue(const Column& c, const std::string& raw) {
    // Tested on the raw field, before unescaping, since Unescape would reject \N as an unknown
    // escape. A field written \\N is thus the text \N.
    if (raw == "\\N") {
        if (c.type == ColumnType::Bool) throw BadText("a Yes/No value cannot be NULL");
        return {};
    }
    const std::string s = Unescape(raw);
    if (s.empty()) {
        if (c.type == ColumnType::Text || c.type == ColumnType::Memo) return std::string();
        if (c.type == ColumnType::Bool) throw BadText("a Yes/No value cannot be empty");
        return {};
    }
    switch (c.type) {
        case ColumnType::Bool: {
            std::string l;
            for (char ch : s) l += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
            if (l == "true" || l == "1" || l == "yes") return true;
            if (l == "false" || l == "0" || l == "no") return false;
            throw BadText("'" + s + "' is not TRUE or FALSE");
        }
        case ColumnType::Byte: return ParseInteger(s, 0, 255);
        case ColumnType::Int: return ParseInteger(s, -32768, 32767);
        case ColumnType::Long: return ParseInteger(s, INT32_MIN, INT32_MAX);
        case ColumnType::Money: return ParseMoney(s);
        case ColumnType::Float: {
            double v = ParseReal(s);
            // The limit is the largest finite Single. The value itself stays a double in the cell.
            if (std::fabs(v) > 3.4028234663852886e38) throw BadText("'" + s + "' is out of range for Single");
            return v;
        }
        case ColumnType::Double: return ParseReal(s);
        case ColumnType::DateTime: return ParseDate(s);
        case ColumnType::Text:
        case ColumnType::Memo:
        case ColumnType::Numeric:
        // Numeric and Guid texts pass through unchanged; their form is not checked at this point.
        case ColumnType::Guid: return s;
        case ColumnType::Ole: return ParseHex(s);
    }
    throw BadText("unknown column type");
}

}  // namespace

// Builds the table in a local and moves it out at the end, so a failure reported through fail
// leaves the caller's table as it was. Reading stops at the first bad line.
bool ReadTableText(const std::string& path, Table& table, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    std::error_code ec;
    // On Linux a folder can be opened as a stream, so it is caught here to give a clear message.
    if (std::filesystem::is_directory(path, ec)) return fail(path + ": is a folder, not a table file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(path + ": cannot open");
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) return fail(path + ": cannot read");
    std::string text = all.str();
    // Must go before the header is split, or the mark would become part of the first column's
    // name.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);

    Table t;
    t.name = std::filesystem::path(path).stem().string();
    if (t.name.empty()) return fail(path + ": the file name gives no table name");
    std::size_t line_no = 0, pos = 0;
    std::vector<std::string> fields;
    if (!detail::ValidUtf8(text)) return fail(path + ": the file is not valid UTF-8");
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // Stepping past the line break means a final newline adds no extra row. A blank line
        // elsewhere still counts: with one column it is a row, with more it fails the field count.
        pos = end + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = path + ":" + std::to_string(line_no) + ": ";
        SplitTabs(line, fields);
        if (line_no == 1) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const std::string& f = fields[i];
                // The last colon separates the type, so a name may itself contain colons:
                // "a:b:Text" is column "a:b".
                const std::size_t colon = f.rfind(':');
                Column c{"", ColumnType::Text};
                if (colon == std::string::npos || colon == 0)
                    return fail(where + "column " + std::to_string(i + 1) + " header '" + f +
                                "' is not name:Type");
                c.name = f.substr(0, colon);
                if (!ParseColumnType(f.substr(colon + 1), c))
                    return fail(where + "column '" + c.name + "' has the unknown type '" +
                                f.substr(colon + 1) +
                                "' (known: Bool Byte Int Long Money Float Double DateTime Text "
                                "Memo Ole Numeric Numeric(p,s) Guid)");
                t.columns.push_back(c);
            }
            continue;
        }
        if (fields.size() != t.columns.size())
            return fail(where + std::to_string(fields.size()) + " fields for " +
                        std::to_string(t.columns.size()) + " columns");
        std::vector<Value> row;
        row.reserve(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            try {
                row.push_back(ParseValue(t.columns[i], fields[i]));
            } catch (const BadText& e) {
                return fail(where + "column '" + t.columns[i].name + "': " + e.what());
            }
        }
        t.rows.push_back(std::move(row));
    }
    // Reached without columns when the text holds no line at all; a blank first line already fails
    // as a bad header.
    if (t.columns.empty()) return fail(path + ": empty file, no header line");
    table = std::move(t);
    return true;
}

}  // namespace jet
