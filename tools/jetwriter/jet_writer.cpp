// Jet 4 file writer. Layout of a written file:
//   page 0   database definition page (header, RC4-masked region, password)
//   page 1   global page usage map (one row on a data page)
//   page 2   TDEF of MSysObjects (the catalog)
//   then     per user table: its TDEF page(s), data pages and LVAL pages
//   then     the catalog's data pages, then the pages that hold the tables' usage maps
// Every table gets num_idx 0: libmdb reads tables by scanning the data pages its usage map lists.
#include "jet_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "jet_internal.h"

namespace jet {
namespace testing {
// UsageMap reads it on each call. While it is set even a tiny file gets 0x05 pages, so that branch
// can be exercised without writing tens of thousands of pages.
bool force_indirect_usage_maps = false;
}

namespace {

constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kDataHeader = 14;           // type, 1, free(2), tdef(4), stamp(4), num_rows(2)
constexpr std::size_t kMaxRowsPerPage = 255;      // a row pointer keeps the row number in one byte
// 4096 - 14 - 2 = 4080 bytes; the 2 are the row's own pointer.
constexpr std::size_t kMaxRow = kPageSize - kDataHeader - 2;  // one row alone on a page
constexpr std::size_t kInlineLongValue = 1024;    // memo/OLE values up to this stay in the row
// 4080 - 4 = 4076, as each chained row gives its first 4 bytes to the pointer to the next.
constexpr std::size_t kLvalChunk = kMaxRow - 4;   // data bytes per chained LVAL row
// Holds only because Build allocates the header, the global map and this page first, in that
// order.
constexpr std::uint32_t kCatalogPage = 2;
constexpr std::uint32_t kTablesContainerId = 0x0F000001;
constexpr std::size_t kMapBitsPerPage = (kPageSize - 4) * 8;  // pages one 0x05 map page covers
// Goes into the header and into the dates of the catalog rows. Being a constant, it also makes
// equal input give an equal file.
constexpr double kCreationDate = 46023.0;          // 2026-01-01, fixes the password mask

using Page = std::array<std::uint8_t, kPageSize>;

// Carries a message meant for the user; WriteDatabase turns it into its error text.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Stores the low 16 bits byte by byte, so the result is little-endian on any host and p needs no
// alignment. Higher bits are dropped: -32768 arrives as 0xFFFF8000 and is written as 00 80.
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutDouble(std::uint8_t* p, double d) {
    std::uint64_t bits;
    // Copies the bit pattern; a cast would convert the number instead.
    std::memcpy(&bits, &d, sizeof bits);
    Put64(p, bits);
}
void Append16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Page 5, row 3 gives 0x503. RowPages stops at 255 rows and PageFile below 2^24 pages, so both
// parts fit into the 32 bits.
std::uint32_t PageRow(std::uint32_t page, std::size_t row) {
    return (page << 8) | static_cast<std::uint32_t>(row);
}

// ---- the file's pages ----

class PageFile {
public:
    // Hands out consecutive page numbers from 0, each page zeroed. Callers rely on the zeros for
    // the fields they do not write.
    std::uint32_t Allocate() {
        pages_.push_back(std::make_unique<Page>());
        pages_.back()->fill(0);
        if (pages_.size() > 0xFFFFFF) throw Failure("the file would exceed 2^24 pages");
        return static_cast<std::uint32_t>(pages_.size() - 1);
    }
    // There is no bounds check: the page must come from Allocate.
    std::uint8_t* operator[](std::uint32_t page) { return pages_[page]->data(); }
    std::size_t size() const { return pages_.size(); }

private:
    // Each page is an allocation of its own, so a pointer from operator[] stays valid while the
    // vector grows. UsageMap and Build hold such pointers.
    std::vector<std::unique_ptr<Page>> pages_;
};

// Fills pages of one kind (a table's data, LVAL, usage maps) with rows from the page's end
// towards its header.
class RowPages {
public:
    // The owner goes into bytes 4..7 of every page opened: the TDEF page number for data pages,
    // the letters LVAL for long values. No page is allocated until the first Add, so a table
    // without rows has no data pages.
    RowPages(PageFile& file, std::array<std::uint8_t, 4> owner) : file_(file), owner_(owner) {}

    // Returns the row's pointer: page << 8 | row number.
    std::uint32_t Add(const std::uint8_t* data, std::size_t size) {
        if (size > kMaxRow) throw Failure("internal: row of " + std::to_string(size) + " bytes");
        // The row needs its own bytes plus 2 for its pointer. On an empty page 4096 - 14 = 4082
        // bytes are free, which is exactly a row of kMaxRow and its pointer.
        if (!open_ || rows_ == kMaxRowsPerPage || top_ - (kDataHeader + 2 * rows_) < size + 2)
            Open();
        std::uint8_t* p = file_[page_];
        // Rows grow down from the page's end while the pointers grow up behind the header. A row's
        // length is not stored: it ends where the row before it begins.
        top_ -= size;
        std::memcpy(p + top_, data, size);
        Put16(p + kDataHeader + 2 * rows_, static_cast<std::uint32_t>(top_));
        ++rows_;
        Put16(p + 12, static_cast<std::uint32_t>(rows_));
        // Free space is the gap between the last pointer and the lowest row. After a first row of
        // 100 bytes, top_ is 3996 and the gap 3996 - 16 = 3980.
        Put16(p + 2, static_cast<std::uint32_t>(top_ - (kDataHeader + 2 * rows_)));
        return PageRow(page_, rows_ - 1);
    }
    const std::vector<std::uint32_t>& pages() const { return pages_; }

private:
    // Starts a new page and leaves the old one with whatever room it had; later rows never go back
    // to it.
    void Open() {
        page_ = file_.Allocate();
        pages_.push_back(page_);
        std::uint8_t* p = file_[page_];
        p[0] = 0x01;
        p[1] = 0x01;
        std::memcpy(p + 4, owner_.data(), 4);
        top_ = kPageSize;
        rows_ = 0;
        open_ = true;
        Put16(p + 2, static_cast<std::uint32_t>(top_ - kDataHeader));
    }

    PageFile& file_;
    std::array<std::uint8_t, 4> owner_;
    std::vector<std::uint32_t> pages_;
    std::uint32_t page_ = 0;
    // Both describe the current page only and start over in Open.
    std::size_t top_ = 0, rows_ = 0;
    bool open_ = false;
};

std::array<std::uint8_t, 4> OwnerTag(std::uint32_t tdef_page) {
    std::array<std::uint8_t, 4> t{};
    Put32(t.data(), tdef_page);
    return t;
}
const std::array<std::uint8_t, 4> kLvalTag{'L', 'V', 'A', 'L'};

// ---- columns ----

struct ColumnInfo {
    std::uint8_t type_code;
    std::uint16_t fixed_size;  // bytes in the row's fixed area (0 for Yes/No and variable ones)
    bool fixed;
    std::uint16_t length;      // col_len in the TDEF
};

// Yes/No counts as fixed with no bytes, because its value lives in the row's mask. Text has length
// 510, which is 255 characters of 2 bytes.
ColumnInfo InfoOf(ColumnType type) {
    switch (type) {
        case ColumnType::Bool: return {0x01, 0, true, 1};
        case ColumnType::Byte: return {0x02, 1, true, 1};
        case ColumnType::Int: return {0x03, 2, true, 2};
        case ColumnType::Long: return {0x04, 4, true, 4};
        case ColumnType::Money: return {0x05, 8, true, 8};
        case ColumnType::Float: return {0x06, 4, true, 4};
        case ColumnType::Double: return {0x07, 8, true, 8};
        case ColumnType::DateTime: return {0x08, 8, true, 8};
        case ColumnType::Text: return {0x0A, 0, false, 510};
        case ColumnType::Ole: return {0x0B, 0, false, 0};
        case ColumnType::Memo: return {0x0C, 0, false, 0};
        case ColumnType::Guid: return {0x0F, 16, true, 16};
        case ColumnType::Numeric: return {0x10, 17, true, 17};
    }
    throw Failure("unknown column type");
}

struct Layout {
    std::vector<ColumnInfo> info;
    // Counted from the start of the fixed area, which follows the row's 2-byte column count; 0 for
    // variable columns.
    std::vector<std::uint16_t> fixed_offset;  // per column
    // Position among the variable columns only; 0 for fixed columns, where it means nothing.
    std::vector<std::uint16_t> var_index;     // per column
    std::size_t fixed_bytes = 0, var_cols = 0;
};

// TdefBytes and TableWriter both take their positions from here, so the definition and the rows
// agree. Long, Text, Double gives fixed offsets 0, 0, 4, variable index 0 for the Text, 12 fixed
// bytes and one variable column.
Layout MakeLayout(const Table& t) {
    Layout l;
    for (const Column& c : t.columns) {
        ColumnInfo i = InfoOf(c.type);
        l.info.push_back(i);
        l.fixed_offset.push_back(static_cast<std::uint16_t>(i.fixed ? l.fixed_bytes : 0));
        l.var_index.push_back(static_cast<std::uint16_t>(i.fixed ? 0 : l.var_cols));
        if (i.fixed)
            l.fixed_bytes += i.fixed_size;
        else
            ++l.var_cols;
    }
    return l;
}

// ---- value encodings ----

std::string Where(const Table& t, std::size_t row, const Column& c) {
    return "table '" + t.name + "', row " + std::to_string(row + 1) + ", column '" + c.name + "': ";
}

// Only the integer alternative is accepted; a bool or a double is refused, not converted. Both
// limits are inclusive.
std::int64_t IntegerOf(const Value& v, std::int64_t lo, std::int64_t hi, const char* what) {
    const auto* i = std::get_if<std::int64_t>(&v);
    if (!i) throw Failure(std::string("expected an integer for ") + what);
    if (*i < lo || *i > hi)
        throw Failure(std::to_string(*i) + " is out of range for " + what + " (" +
                      std::to_string(lo) + ".." + std::to_string(hi) + ")");
    return *i;
}

// Integers are accepted too and converted, so a whole number can be given for a Double or a date.
double RealOf(const Value& v, const char* what) {
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    throw Failure(std::string("expected a number for ") + what);
}

// The reference points into v, which must outlive it.
const std::string& TextOf(const Value& v, const char* what) {
    const auto* s = std::get_if<std::string>(&v);
    if (!s) throw Failure(std::string("expected a text for ") + what);
    return *s;
}

__extension__ typedef unsigned __int128 U128;

// 17 bytes: sign byte (0x80 negative), then the unscaled 96-bit magnitude as four little-endian
// 32-bit words, the most significant word first.
void EncodeNumeric(const std::string& text, int precision, int scale, std::uint8_t* out) {
    // Example: "-12.345" with scale 3 splits into whole "12" and frac "345", so n is 12345 =
    // 0x3039. The sign byte is 0x80, and the lowest word goes to out + 13, the last of the four.
    std::size_t i = 0;
    bool negative = false;
    // One leading sign is consumed here; a second one fails as a non-digit in the loop.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::string whole, frac;
    bool point = false, any = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            (point ? frac : whole) += c;
            any = true;
        } else {
            throw Failure("'" + text + "' is not a decimal number");
        }
    }
    // Rejects texts without a digit, such as "", "-" or ".".
    if (!any) throw Failure("'" + text + "' is not a decimal number");
    // Surplus decimals are dropped only if they are zeros: with scale 2, "1.500" becomes 1.50
    // while "1.505" is refused and not rounded.
    while (!frac.empty() && frac.back() == '0' && frac.size() > static_cast<std::size_t>(scale))
        frac.pop_back();
    if (frac.size() > static_cast<std::size_t>(scale))
        throw Failure("'" + text + "' has more than " + std::to_string(scale) + " decimals");
    // If whole is empty or all zeros the search gives npos, and the min turns that into erasing
    // everything. Leading zeros therefore do not count against the precision, and "0.5" fits where
    // precision equals scale.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.size() > static_cast<std::size_t>(precision - scale))
        throw Failure("'" + text + "' does not fit Decimal(" + std::to_string(precision) + "," +
                      std::to_string(scale) + ")");
    // Pads to the full scale so that the digits form the unscaled number: "1.5" with scale 3
    // becomes 1500.
    frac.append(static_cast<std::size_t>(scale) - frac.size(), '0');
    U128 n = 0;
    // EncodeCell limits the precision to 28 digits, and 10^28 is below 2^96, so n fits the four
    // words with the top one zero.
    for (char c : whole + frac) n = n * 10 + static_cast<unsigned>(c - '0');
    std::memset(out, 0, 17);
    // Zero never gets the sign, so "-0.00" is stored like "0".
    out[0] = negative && n != 0 ? 0x80 : 0x00;
    for (int word = 0; word < 4; ++word)  // word 0 is the least significant
        Put32(out + 1 + 4 * (3 - word), static_cast<std::uint32_t>(n >> (32 * word)));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "{8-4-4-4-12}" (braces optional): the first three groups little-endian, the rest as written.
void EncodeGuid(const std::string& text, std::uint8_t* out) {
    std::string s = text;
    // Braces are removed only as a pair; with a single one the length is 37 and the check below
    // fails.
    if (s.size() >= 2 && s.front() == '{' && s.back() == '}') s = s.substr(1, s.size() - 2);
    static const std::size_t kDashes[] = {8, 13, 18, 23};
    bool ok = s.size() == 36;
    std::string hex;
    for (std::size_t i = 0; ok && i < s.size(); ++i) {
        bool dash_here = std::find(std::begin(kDashes), std::end(kDashes), i) != std::end(kDashes);
        // A dash must stand at each of the four positions and nowhere else.
        if (dash_here != (s[i] == '-')) ok = false;
        else if (!dash_here) {
            if (HexDigit(s[i]) < 0) ok = false;
            hex += s[i];
        }
    }
    if (!ok) throw Failure("'" + text + "' is not a GUID {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}");
    // Past the check hex holds exactly 32 valid digits, so the indexing and HexDigit below cannot
    // fail.
    std::uint8_t b[16];
    for (int i = 0; i < 16; ++i)
        b[i] = static_cast<std::uint8_t>(HexDigit(hex[2 * static_cast<std::size_t>(i)]) * 16 +
                                         HexDigit(hex[2 * static_cast<std::size_t>(i) + 1]));
    // Entry i is the source byte for output i: a first group 12345678 is stored as 78 56 34 12.
    static const int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i) out[i] = b[kOrder[i]];
}

// ---- tables ----

struct LongValue {
    // Index into the table's columns; the slot in the row comes from var_index.
    std::size_t column;
    std::vector<std::uint8_t> data;
};

class TableWriter {
public:
    // Keeps references to the table and to lval, so both must outlive the writer. Data pages carry
    // the number of the table's TDEF page.
    TableWriter(PageFile& file, const Table& table, std::uint32_t tdef_page, RowPages& lval)
        : table_(table), layout_(MakeLayout(table)), data_(file, OwnerTag(tdef_page)),
          lval_(lval) {}

    void WriteRows() {
        for (std::size_t r = 0; r < table_.rows.size(); ++r) WriteRow(r);
    }
    // Complete only after WriteRows; Build copies the list for the usage map.
    const std::vector<std::uint32_t>& data_pages() const { return data_.pages(); }

private:
    // Works in three steps: EncodeCell sorts the cells into the fixed bytes, the mask, the
    // variable slots and the long values; then each long value gets its place; then the parts are
    // joined and added to a data page.
    void WriteRow(std::size_t r) {
        const auto& row = table_.rows[r];
        const auto& cols = table_.columns;
        if (row.size() != cols.size())
            throw Failure("table '" + table_.name + "', row " + std::to_string(r + 1) + ": " +
                          std::to_string(row.size()) + " values for " +
                          std::to_string(cols.size()) + " columns");
        const std::size_t n = cols.size();
        const std::size_t mask_bytes = (n + 7) / 8;
        // The buffers are members reused from row to row, so they must be reset here or a NULL
        // would show the previous row's bytes.
        fixed_.assign(layout_.fixed_bytes, 0);
        mask_.assign(mask_bytes, 0);
        var_.assign(layout_.var_cols, {});
        longs_.clear();
        for (std::size_t c = 0; c < n; ++c) {
            // EncodeCell knows only the cell, so the table, row and column are put in front of its
            // message here.
            try {
                EncodeCell(c, row[c]);
            } catch (const Failure& e) {
                throw Failure(Where(table_, r, cols[c]) + e.what());
            }
        }
        // Long values stay in the row while it fits; the largest go to LVAL pages first.
        std::vector<bool> inline_ok(longs_.size());
        // Values over 1024 bytes leave the row even if it has room for them.
        for (std::size_t i = 0; i < longs_.size(); ++i)
            inline_ok[i] = longs_[i].data.size() <= kInlineLongValue;
        // Must count exactly what is appended to buf_ below. var_ holds only Text so far; a long
        // value costs 12 bytes of header in any case, plus its data while inline. A Long and a
        // 100-byte Memo make 2 + 4 + 1 + 6 + 112 = 125.
        auto row_size = [&] {
            std::size_t s = 2 + layout_.fixed_bytes + mask_bytes;
            if (layout_.var_cols) s += 2 + 2 * layout_.var_cols + 2;
            for (std::size_t v = 0; v < var_.size(); ++v) s += var_[v].size();
            for (std::size_t i = 0; i < longs_.size(); ++i)
                s += 12 + (inline_ok[i] ? longs_[i].data.size() : 0);
            return s;
        };
        // Each pass moves one value out, so the loop ends: either the row fits or nothing is left
        // to move. Of equally large values the first goes.
        while (row_size() > kMaxRow) {
            std::size_t best = longs_.size();
            for (std::size_t i = 0; i < longs_.size(); ++i)
                if (inline_ok[i] && (best == longs_.size() ||
                                     longs_[i].data.size() > longs_[best].data.size()))
                    best = i;
            if (best == longs_.size())
                throw Failure("table '" + table_.name + "', row " + std::to_string(r + 1) +
                              ": the row needs " + std::to_string(row_size()) +
                              " bytes, more than a page holds");
            inline_ok[best] = false;
        }
        for (std::size_t i = 0; i < longs_.size(); ++i) {
            auto& out = var_[layout_.var_index[longs_[i].column]];
            // Twelve bytes: the length with its flag bits, the pointer to an LVAL row, and four
            // zeros.
            out.assign(12, 0);
            const auto& d = longs_[i].data;
            // EncodeCell caps the length at 0x3FFFFFFF, which keeps the top two bits free for the
            // flags.
            const auto len = static_cast<std::uint32_t>(d.size());
            if (inline_ok[i]) {
                // The top bit says that the data follows the header directly, so the pointer stays
                // 0.
                Put32(out.data(), len | 0x80000000u);
                out.insert(out.end(), d.begin(), d.end());
            } else if (d.size() <= kMaxRow) {
                // The second bit says that the whole value is one LVAL row.
                Put32(out.data(), len | 0x40000000u);
                Put32(out.data() + 4, lval_.Add(d.data(), d.size()));
            } else {
                // A chain of LVAL rows, each starting with the pointer to the next; written
                // from the last piece back so that each pointer is known.
                std::uint32_t next = 0;
                std::vector<std::uint8_t> piece;
                // Rounds up: 10000 bytes make (10000 + 4075) / 4076 = 3 pieces of 4076, 4076 and
                // 1848 bytes, written in the order 2, 1, 0.
                std::size_t pieces = (d.size() + kLvalChunk - 1) / kLvalChunk;
                for (std::size_t k = pieces; k-- > 0;) {
                    std::size_t from = k * kLvalChunk;
                    std::size_t size = std::min(kLvalChunk, d.size() - from);
                    piece.assign(4, 0);
                    Put32(piece.data(), next);
                    piece.insert(piece.end(), d.begin() + static_cast<std::ptrdiff_t>(from),
                                 d.begin() + static_cast<std::ptrdiff_t>(from + size));
                    next = lval_.Add(piece.data(), piece.size());
                }
                // Neither flag set means a chain; next now points to the first piece, the last one
                // written.
                Put32(out.data(), len);
                Put32(out.data() + 4, next);
            }
        }
        // num_cols | fixed | variable data | eod | offsets, last first | var count | null mask
        buf_.clear();
        Append16(buf_, static_cast<std::uint32_t>(n));
        buf_.insert(buf_.end(), fixed_.begin(), fixed_.end());
        // A table with only fixed columns has none of this part, not even the count, which
        // row_size also assumes.
        if (layout_.var_cols) {
            offsets_.clear();
            for (const auto& v : var_) {
                // Offsets count from the start of the row, including the 2-byte column count. A
                // NULL or empty Text has the same offset as whatever follows it; only the mask
                // tells the two apart.
                offsets_.push_back(static_cast<std::uint32_t>(buf_.size()));
                buf_.insert(buf_.end(), v.begin(), v.end());
            }
            // The size is taken before the two bytes are appended, so it marks the end of the last
            // value.
            Append16(buf_, static_cast<std::uint32_t>(buf_.size()));  // eod
            for (std::size_t v = offsets_.size(); v-- > 0;) Append16(buf_, offsets_[v]);
            Append16(buf_, static_cast<std::uint32_t>(layout_.var_cols));
        }
        buf_.insert(buf_.end(), mask_.begin(), mask_.end());
        data_.Add(buf_.data(), buf_.size());
    }

    // One bit per column, lowest first: column 10 is bit 2 of byte 1.
    void SetPresent(std::size_t c) { mask_[c / 8] = static_cast<std::uint8_t>(mask_[c / 8] | (1u << (c % 8))); }

    // Puts one value into the row's buffers and throws Failure if it does not suit the column.
    // Memo and OLE data only goes to longs_, because WriteRow can place it only when the whole row
    // is known.
    void EncodeCell(std::size_t c, const Value& v) {
        const Column& col = table_.columns[c];
        const bool null = std::holds_alternative<std::monostate>(v);
        if (col.type == ColumnType::Bool) {
            if (null) throw Failure("a Yes/No column cannot hold NULL");
            const auto* b = std::get_if<bool>(&v);
            if (!b) throw Failure("expected true or false");
            // For Yes/No the mask bit is the value itself. False looks just like a NULL in other
            // columns, which is why NULL is refused above.
            if (*b) SetPresent(c);
            return;
        }
        // NULL needs no more: the bit stays clear, the fixed bytes zero and the variable slot
        // empty.
        if (null) return;
        SetPresent(c);
        // Meaningful for fixed columns only; the variable cases below do not touch it.
        std::uint8_t* f = fixed_.data() + layout_.fixed_offset[c];
        switch (col.type) {
            case ColumnType::Bool: break;
            case ColumnType::Byte: f[0] = static_cast<std::uint8_t>(IntegerOf(v, 0, 255, "Byte")); break;
            case ColumnType::Int:
                Put16(f, static_cast<std::uint32_t>(IntegerOf(v, -32768, 32767, "Integer")));
                break;
            case ColumnType::Long:
                // The range is checked on the signed value first; the cast then keeps its two's
                // complement bits.
                Put32(f, static_cast<std::uint32_t>(
                             IntegerOf(v, INT32_MIN, INT32_MAX, "Long Integer")));
                break;
            case ColumnType::Money:
                // The integer is already in ten-thousandths, so 12.5 is passed as 125000.
                Put64(f, static_cast<std::uint64_t>(IntegerOf(v, INT64_MIN, INT64_MAX, "Currency")));
                break;
            case ColumnType::Float: {
                const double d = RealOf(v, "Single");
                // The limit is the largest finite float; converting a finite double beyond it is
                // undefined in C++. Infinity and NaN pass, as they have a float form.
                if (std::isfinite(d) && std::fabs(d) > 3.4028234663852886e38)
                    throw Failure("out of range for Single");
                float x = static_cast<float>(d);
                std::uint32_t bits;
                std::memcpy(&bits, &x, sizeof bits);
                Put32(f, bits);
                break;
            }
            case ColumnType::Double: PutDouble(f, RealOf(v, "Double")); break;
            case ColumnType::DateTime: PutDouble(f, RealOf(v, "Date/Time")); break;
            case ColumnType::Guid: EncodeGuid(TextOf(v, "Replication ID"), f); break;
            case ColumnType::Numeric: {
                // Must come before EncodeNumeric, which turns precision - scale into an unsigned
                // size and would get a huge limit from a negative one.
                if (col.precision < 1 || col.precision > 28 || col.scale < 0 ||
                    col.scale > col.precision)
                    throw Failure("Decimal precision must be 1..28 and scale 0..precision");
                EncodeNumeric(TextOf(v, "Decimal"), col.precision, col.scale, f);
                break;
            }
            case ColumnType::Text: {
                auto u = detail::Utf16Bytes(TextOf(v, "Text"));
                // Counts 2-byte units, so a character beyond U+FFFF takes two of the 255.
                if (u.size() > 510)
                    throw Failure("a Text value holds at most 255 characters, this one has " +
                                  std::to_string(u.size() / 2));
                var_[layout_.var_index[c]] = std::move(u);
                break;
            }
            case ColumnType::Memo:
                longs_.push_back({c, detail::Utf16Bytes(TextOf(v, "Memo"))});
                break;
            case ColumnType::Ole: {
                const auto* b = std::get_if<Bytes>(&v);
                if (!b) throw Failure("expected bytes for an OLE Object");
                longs_.push_back({c, b->data});
                break;
            }
        }
        // Checked after each cell, so every long value is tested right after it is added. The
        // limit keeps lengths clear of the flag bits in WriteRow.
        if (longs_.size() && longs_.back().data.size() > 0x3FFFFFFF)
            throw Failure("a long value holds at most 1 GB");
    }

    const Table& table_;
    Layout layout_;
    RowPages data_;
    // Owned by Build, which makes a new one for each table, so tables do not share LVAL pages.
    RowPages& lval_;
    // Scratch space for the current row, kept as members to reuse its memory.
    std::vector<std::uint8_t> fixed_, mask_, buf_;
    std::vector<std::vector<std::uint8_t>> var_;
    std::vector<LongValue> longs_;
    std::vector<std::uint32_t> offsets_;
};

// The TDEF as one stream of bytes from the page's start; the usage map pointers and row count
// are patched in later.
std::vector<std::uint8_t> TdefBytes(const Table& t, bool system) {
    // Order of the stream: a 63-byte header, 25 bytes for each column, then all the names in the
    // same column order, then the end mark. Only the columns are used, so the catalog's definition
    // can be built before its rows exist.
    Layout l = MakeLayout(t);
    std::vector<std::uint8_t> b(63, 0);
    b[0] = 0x02;
    b[1] = 0x01;
    b[24] = 0x01;  // autonumbers work
    b[40] = system ? 0x53 : 0x4E;
    const auto n = static_cast<std::uint32_t>(t.columns.size());
    Put16(&b[41], n);
    Put16(&b[43], static_cast<std::uint32_t>(l.var_cols));
    Put16(&b[45], n);
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
        std::uint8_t e[25] = {};
        const ColumnInfo& i = l.info[c];
        e[0] = i.type_code;
        Put16(e + 5, static_cast<std::uint32_t>(c));
        // The same index that WriteRow uses to place the value's offset in the row.
        Put16(e + 7, l.var_index[c]);
        Put16(e + 9, static_cast<std::uint32_t>(c));
        const ColumnType type = t.columns[c].type;
        if (type == ColumnType::Numeric) {
            e[11] = static_cast<std::uint8_t>(t.columns[c].precision);
            e[12] = static_cast<std::uint8_t>(t.columns[c].scale);
        } else if (type == ColumnType::Text || type == ColumnType::Memo) {
            Put16(e + 11, 0x0409);  // General sort order
        }
        // Bit 0x01 tells fixed columns from variable ones; 0x02 is set for every column.
        e[15] = static_cast<std::uint8_t>((i.fixed ? 0x01 : 0x00) | 0x02);
        Put16(e + 21, l.fixed_offset[c]);
        Put16(e + 23, i.length);
        b.insert(b.end(), e, e + 25);
    }
    for (const Column& c : t.columns) {
        auto name = detail::Utf16Bytes(c.name);
        // The length is in bytes, not characters: "ID" gives 4.
        Append16(b, static_cast<std::uint32_t>(name.size()));
        b.insert(b.end(), name.begin(), name.end());
    }
    Append16(b, 0xFFFF);  // no per-column long-value maps
    // Stays the last step, because the length covers everything appended above.
    Put32(&b[8], static_cast<std::uint32_t>(b.size()));
    return b;
}

std::size_t TdefPageCount(std::size_t bytes) {
    // The first page takes 4096 bytes, each further one 4088, rounded up: 4096 bytes need 1 page,
    // 4097 need 2 and 8185 need 3.
    return bytes <= kPageSize ? 1 : 1 + (bytes - kPageSize + (kPageSize - 9)) / (kPageSize - 8);
}

// Spreads a TDEF over its pages: the first page holds bytes 0..4095, each further page an
// 8-byte header and the next 4088 bytes.
void PlaceTdef(PageFile& file, const std::vector<std::uint8_t>& b,
               const std::vector<std::uint32_t>& pages) {
    // pages must hold as many entries as TdefPageCount gives for b; with fewer the end of the
    // stream would be lost.
    std::size_t from = 0;
    for (std::size_t k = 0; k < pages.size(); ++k) {
        std::uint8_t* p = file[pages[k]];
        std::size_t at = k == 0 ? 0 : 8;
        std::size_t size = std::min(kPageSize - at, b.size() - from);
        std::memcpy(p + at, b.data() + from, size);
        from += size;
        // On the first page these fields belong to the stream itself, whose bytes 2..7 TdefBytes
        // left zero; on later pages they fill the 8 bytes kept free by at.
        p[0] = 0x02;
        p[1] = 0x01;
        std::size_t free = kPageSize - at - size;
        Put16(p + 2, static_cast<std::uint32_t>(free >= 8 ? free - 8 : 0));
        // Links each page to the next; 0 ends the chain.
        Put32(p + 4, k + 1 < pages.size() ? pages[k + 1] : 0);
    }
}

// A usage map row of the given pages: type 0 (a bitmap from a start page) when it fits in a
// row, else type 1 (pointers to 0x05 bitmap pages, each covering 32736 pages).
std::vector<std::uint8_t> UsageMap(PageFile& file, std::vector<std::uint32_t> pages) {
    // Sorted so that the ends give the range; the parameter is a copy, so the caller's list keeps
    // its order. An empty list gives first = last = 0 and a bitmap without a set bit.
    std::sort(pages.begin(), pages.end());
    const std::uint32_t first = pages.empty() ? 0 : pages.front();
    const std::uint32_t last = pages.empty() ? 0 : pages.back();
    const std::size_t bitmap = (last - first) / 8 + 1;
    // The bitmap follows 5 bytes of type and start page, so a row reaches 4075 * 8 = 32600 pages
    // from the first one. What counts is the span between first and last, not the number of pages.
    if (!testing::force_indirect_usage_maps && 5 + bitmap <= kMaxRow) {
        std::vector<std::uint8_t> m(std::max<std::size_t>(64, 5 + bitmap), 0);
        Put32(&m[1], first);
        // Bits count from the start page: for pages 10, 12 and 20, page 12 is bit 2 of m[5] and
        // page 20 is bit 2 of m[6].
        for (std::uint32_t p : pages) m[5 + (p - first) / 8] |= static_cast<std::uint8_t>(1u << ((p - first) % 8));
        return m;
    }
    // This kind has no start page, so its entries cover the file from page 0 up to the last page
    // used.
    const std::size_t entries = last / kMapBitsPerPage + 1;
    std::vector<std::uint8_t> m(1 + 4 * entries, 0);
    m[0] = 0x01;
    // 0 can stand for "not allocated yet" because page 0 is the header. Ranges without a page of
    // the table get no map page and keep a zero pointer.
    std::vector<std::uint32_t> map_pages(entries, 0);
    for (std::uint32_t p : pages) {
        // Page 40000 is entry 1, bit 7264, which is bit 0 of byte 4 + 908 on that map page.
        std::size_t e = p / kMapBitsPerPage, bit = p % kMapBitsPerPage;
        if (!map_pages[e]) {
            map_pages[e] = file.Allocate();
            std::uint8_t* mp = file[map_pages[e]];
            mp[0] = 0x05;
            mp[1] = 0x01;
            Put32(&m[1 + 4 * e], map_pages[e]);
        }
        file[map_pages[e]][4 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
    }
    return m;
}

// Expects a zeroed page. The order matters at the end: the password is encoded into the plain
// header, and MaskHeader then covers that field together with the others from 0x18 on.
void WriteHeader(std::uint8_t* p, const std::string& password) {
    p[0] = 0x00;
    p[1] = 0x01;
    std::memcpy(p + 4, "Standard Jet DB", 15);
    p[0x14] = 0x01;  // Jet 4
    Put16(p + 0x3C, 1252);
    Put32(p + 0x3E, 0);  // database key 0: pages are not encrypted
    Put32(p + 0x6E, 0x0409);
    PutDouble(p + 0x72, kCreationDate);
    detail::EncodeHeaderPassword(password, p + 0x42, kCreationDate);
    detail::MaskHeader(p);
}

Table CatalogTable() {
    // CatalogRow lists its values in this column order, so a change here needs the same change
    // there.
    Table t;
    t.name = "MSysObjects";
    t.columns = {{"Id", ColumnType::Long},         {"ParentId", ColumnType::Long},
                 {"Name", ColumnType::Text},       {"Type", ColumnType::Int},
                 {"DateCreate", ColumnType::DateTime}, {"DateUpdate", ColumnType::DateTime},
                 {"Flags", ColumnType::Long},      {"ForeignName", ColumnType::Text},
                 {"Database", ColumnType::Memo},   {"Connect", ColumnType::Memo},
                 {"Lv", ColumnType::Ole},          {"LvProp", ColumnType::Ole},
                 {"LvExtra", ColumnType::Ole}};
    return t;
}

std::vector<Value> CatalogRow(std::int64_t id, std::int64_t parent, const std::string& name,
                              std::int64_t type, std::int64_t flags) {
    // Seven values and six NULLs for the thirteen columns; WriteRow refuses a row of any other
    // length.
    return {id, parent, name, type, kCreationDate, kCreationDate, flags,
            {}, {}, {}, {}, {}, {}};
}

std::string AsciiLower(std::string s) {
    // Changes A-Z only and leaves the bytes of multi-byte UTF-8 characters alone, so names that
    // differ in the case of other letters count as different.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void CheckNames(const Database& db) {
    // Runs before any page is allocated. The names are collected in lower case so that "Id" and
    // "ID" count as duplicates.
    std::vector<std::string> tables;
    if (db.tables.empty()) throw Failure("no tables to write");
    for (const Table& t : db.tables) {
        if (t.name.empty()) throw Failure("a table has no name");
        // 64 characters of 2 bytes; the conversion also throws if the name is not valid UTF-8.
        if (detail::Utf16Bytes(t.name).size() > 128)
            throw Failure("table name '" + t.name + "' is longer than 64 characters");
        if (AsciiLower(t.name).rfind("msys", 0) == 0)
            throw Failure("table name '" + t.name + "' is reserved for system tables");
        tables.push_back(AsciiLower(t.name));
        if (t.columns.empty()) throw Failure("table '" + t.name + "' has no columns");
        if (t.columns.size() > 255) throw Failure("table '" + t.name + "' has more than 255 columns");
        std::vector<std::string> cols;
        for (const Column& c : t.columns) {
            if (c.name.empty()) throw Failure("table '" + t.name + "' has a column without a name");
            if (detail::Utf16Bytes(c.name).size() > 128)
                throw Failure("column name '" + c.name + "' is longer than 64 characters");
            cols.push_back(AsciiLower(c.name));
        }
        // Sorting brings equal names next to each other, which is all that adjacent_find detects.
        std::sort(cols.begin(), cols.end());
        auto dup = std::adjacent_find(cols.begin(), cols.end());
        if (dup != cols.end())
            throw Failure("table '" + t.name + "' has two columns named '" + *dup + "'");
    }
    std::sort(tables.begin(), tables.end());
    auto dup = std::adjacent_find(tables.begin(), tables.end());
    if (dup != tables.end()) throw Failure("two tables are named '" + *dup + "'");
    // The header field has 40 bytes, and EncodeHeaderPassword would silently cut off anything
    // longer.
    if (detail::Utf16Bytes(db.password).size() > 40)
        throw Failure("a database password holds at most 20 characters");
}

// The order follows from what each step must know: catalog rows need the TDEF page numbers, usage
// maps need the data pages, the definitions need the pointers to the maps, and the global map
// needs the final page count.
void Build(const Database& db, PageFile& file) {
    CheckNames(db);
    file.Allocate();  // 0: header
    file.Allocate();  // 1: global usage map
    file.Allocate();  // 2: catalog TDEF

    struct Placed {
        // Points to the local catalog or into db.tables; both stay in place until Build ends.
        const Table* table;
        std::vector<std::uint8_t> tdef;
        std::vector<std::uint32_t> tdef_pages, data_pages;
    };
    std::vector<Placed> placed;
    Table catalog = CatalogTable();
    // The catalog is always entry 0; the loops that start at 1 rely on that to reach the user
    // tables only.
    placed.push_back({&catalog, TdefBytes(catalog, true), {kCatalogPage}, {}});
    for (std::size_t k = 1; k < TdefPageCount(placed[0].tdef.size()); ++k)
        placed[0].tdef_pages.push_back(file.Allocate());
    for (const Table& t : db.tables) {
        Placed p{&t, TdefBytes(t, false), {}, {}};
        for (std::size_t k = 0; k < TdefPageCount(p.tdef.size()); ++k)
            p.tdef_pages.push_back(file.Allocate());
        placed.push_back(std::move(p));
    }
    // Flags is a Long column and takes signed 32-bit values only, so 2^32 is subtracted:
    // 0x80000000 becomes -2147483648.
    catalog.rows.push_back(CatalogRow(kTablesContainerId, 0x0F000000, "Tables", 3,
                                      static_cast<std::int64_t>(0x80000000u) - (1LL << 32)));
    catalog.rows.push_back(CatalogRow(kCatalogPage, kTablesContainerId, "MSysObjects", 1,
                                      static_cast<std::int64_t>(0x80000002u) - (1LL << 32)));
    // A table's Id is the number of its first TDEF page, which is how a reader gets from the name
    // to the definition.
    for (std::size_t k = 1; k < placed.size(); ++k)
        catalog.rows.push_back(CatalogRow(placed[k].tdef_pages[0], kTablesContainerId,
                                          placed[k].table->name, 1, 0));

    // User tables first, the catalog after them (its rows are known only now).
    for (std::size_t k = 1; k <= placed.size(); ++k) {
        // The remainder turns 1, 2, 3 into 1, 2, 0 for three entries and so puts the catalog last.
        Placed& p = placed[k % placed.size()];
        RowPages lval(file, kLvalTag);
        TableWriter w(file, *p.table, p.tdef_pages[0], lval);
        w.WriteRows();
        p.data_pages = w.data_pages();
    }

    // The map rows of all tables share these pages, opened only after every data page is known.
    RowPages maps(file, OwnerTag(0));
    for (Placed& p : placed) {
        auto used = UsageMap(file, p.data_pages);
        // An empty map: no page is offered as having free space.
        auto free = UsageMap(file, {});
        Put32(&p.tdef[16], static_cast<std::uint32_t>(p.table->rows.size()));
        // Stored little-endian, the pointer puts the row number in the first byte and the page
        // number in the three after it.
        Put32(&p.tdef[55], maps.Add(used.data(), used.size()));
        Put32(&p.tdef[59], maps.Add(free.data(), free.size()));
        // Only now, since the pages receive a copy and later changes to p.tdef would not reach
        // them.
        PlaceTdef(file, p.tdef, p.tdef_pages);
    }

    // Global map: every page but the header, as far as one row's bitmap reaches.
    std::uint8_t* g = file[1];
    // Filled by hand because the map must sit on page 1; the result has the form that RowPages
    // gives a page with one row.
    g[0] = 0x01;
    g[1] = 0x01;
    // Sized after the last Allocate so that every page is counted: 20 pages need 5 + 3 bytes. The
    // cap of 4080 bytes reaches 32600 pages.
    std::vector<std::uint8_t> global(std::min<std::size_t>(kMaxRow, 5 + (file.size() + 7) / 8), 0);
    // The start page field stays 0, so a bit's number is the page number itself.
    for (std::size_t pg = 1; pg < file.size() && 5 + pg / 8 < global.size(); ++pg)
        global[5 + pg / 8] |= static_cast<std::uint8_t>(1u << (pg % 8));
    std::memcpy(g + kPageSize - global.size(), global.data(), global.size());
    Put16(g + 12, 1);
    Put16(g + kDataHeader, static_cast<std::uint32_t>(kPageSize - global.size()));
    Put16(g + 2, static_cast<std::uint32_t>(kPageSize - global.size() - kDataHeader - 2));

    WriteHeader(file[0], db.password);
}

}  // namespace

namespace detail {

// Works in place and builds its state anew on each call, so equal keys give equal keystreams.
// key_len must not be 0, as it is used as a divisor.
void Rc4(const std::uint8_t* key, std::size_t key_len, std::uint8_t* data, std::size_t len) {
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
    for (std::size_t i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % key_len]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    std::size_t i = 0, j = 0;
    for (std::size_t k = 0; k < len; ++k) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[k] ^= s[(s[i] + s[j]) & 0xFF];
    }
}


// Decodes one UTF-8 sequence at p (end e); returns its length, 0 when invalid.
std::size_t DecodeUtf8(const unsigned char* p, const unsigned char* e, std::uint32_t& cp) {
    // Reads the first byte at once, so p must be before e. cp means something only if the result
    // is not 0.
    const unsigned char c = *p;
    std::size_t len;
    if (c < 0x80) { cp = c; return 1; }
    if ((c & 0xE0) == 0xC0) { cp = c & 0x1Fu; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0Fu; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07u; len = 4; }
    else return 0;
    // A sequence cut off by the end of the text is invalid, and the loop below would read past e.
    if (static_cast<std::size_t>(e - p) < len) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
        // Each further byte adds six bits: E4 B8 80 gives 4, then 0x138, then 0x4E00.
        cp = (cp << 6) | (p[k] & 0x3Fu);
    }
    // Indexed by length: the smallest code point that needs it. A smaller one is an overlong form,
    // such as C0 80 for 0, and is refused.
    static const std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

bool ValidUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* e = p + s.size();
    std::uint32_t cp;
    while (p < e) {
        if (*p < 0x80) { ++p; continue; }
        std::size_t len = DecodeUtf8(p, e, cp);
        if (!len) return false;
        p += len;
    }
    return true;
}

std::vector<std::uint8_t> Utf16Bytes(const std::string& s) {
    // Two bytes of output per input byte are always enough: sequences of one to three bytes give
    // 2, those of four give 4.
    std::vector<std::uint8_t> out(s.size() * 2);
    std::uint8_t* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* e = p + s.size();
    while (p < e) {
        std::uint32_t cp;
        std::size_t len = DecodeUtf8(p, e, cp);
        if (!len) throw Failure("'" + s + "' is not valid UTF-8");
        p += len;
        if (cp >= 0x10000) {  // a surrogate pair; four UTF-8 bytes make room for it
            // U+1F600 leaves 0xF600, whose upper and lower ten bits give the pair D83D DE00.
            cp -= 0x10000;
            const std::uint32_t hi = 0xD800 + (cp >> 10), lo = 0xDC00 + (cp & 0x3FF);
            Put16(o, hi);
            Put16(o + 2, lo);
            o += 4;
        } else {
            Put16(o, cp);
            o += 2;
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

void MaskHeader(std::uint8_t* page0) {
    static const std::uint8_t kKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
    Rc4(kKey, 4, page0 + 0x18, 128);
}

void EncodeHeaderPassword(const std::string& password, std::uint8_t* out40, double creation_date) {
    std::vector<std::uint8_t> u = Utf16Bytes(password);
    // Pads with zeros to the full field; CheckNames has already refused anything longer than 40
    // bytes.
    u.resize(40, 0);
    // The cast drops the time of day. 46023 is 0xB3C7, so the mask bytes are C7 B3 00 00, and an
    // "A" in front, 41 00, becomes 86 B3.
    const auto mask = static_cast<std::uint32_t>(static_cast<std::int32_t>(creation_date));
    for (std::size_t i = 0; i < 40; ++i)
        out40[i] = static_cast<std::uint8_t>(u[i] ^ static_cast<std::uint8_t>(mask >> (8 * (i % 4))));
}

}  // namespace detail

// Builds the whole file in memory first, so invalid input never touches the disk. error may be
// null; it is set only on failure.
bool WriteDatabase(const Database& database, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    PageFile file;
    try {
        Build(database, file);
    } catch (const Failure& e) {
        return fail(e.what());
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
    // Written beside the target and renamed over it, so a failed write leaves no half file.
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return fail("cannot create " + temp + ": " + std::strerror(errno));
    bool ok = true;
    for (std::size_t pg = 0; pg < file.size() && ok; ++pg)
        ok = std::fwrite(file[static_cast<std::uint32_t>(pg)], 1, kPageSize, f) == kPageSize;
    // Saved at once because fclose and remove may change errno.
    const int write_errno = errno;
    // Runs in any case, so the file is closed after a failed write too. It also flushes what is
    // still buffered, so a full disk may show only here.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) {
        std::remove(temp.c_str());
        return fail("cannot write " + temp + ": " + std::strerror(write_errno));
    }
    std::error_code ec;
    // Replaces an existing file at path. The overload with an error code reports failure without
    // throwing, so the temporary file can still be removed.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return fail("cannot replace " + path + ": " + ec.message());
    }
    return true;
}

}  // namespace jet
