// Files written by jet::WriteDatabase, read back by mdb-tables, mdb-schema, mdb-export and libmdb.
#include <glib.h>  // before mdbtools.h, which includes it inside extern "C"
#include <mdbtools.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "jet_internal.h"
#include "jet_test_util.h"
#include "jet_writer.h"

namespace {

using jet::Bytes;
using jet::Column;
using jet::ColumnType;
using jet::Value;
using jettest::Export;

// Here n counts copies, not bytes: 5000 copies of a Chinese character are 15 000 bytes in UTF-8
// but 10 000 as the file's two-byte units. Zero gives an empty text.
std::string Repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string h;
    // The loop variable is unsigned because a plain char may be negative, and the shift would then
    // index before the digit table.
    for (unsigned char c : bytes) {
        h += d[c >> 4];
        h += d[c & 15];
    }
    return h;
}

// Byte i is (i * 7 + 3) mod 256, giving 3, 10, 17 and so on. The sequence repeats only after 256
// bytes, so a piece of a long value that is lost or shifted by any other distance shows in the
// hex.
Bytes Pattern(std::size_t n) {
    Bytes b;
    for (std::size_t i = 0; i < n; ++i) b.data.push_back(static_cast<std::uint8_t>(i * 7 + 3));
    return b;
}

std::string HexOf(const Bytes& b) {
    return Hex(std::string(b.data.begin(), b.data.end()));
}

// One column type: the values written and what mdb-export shows for each; a NULL row follows
// (but for Yes/No) and must come back as NULL.
struct TypeCase {
    // Must differ between cases: it names a table in TypeDatabase and a column in the mixed table
    // of the null-mask test, and the writer rejects duplicates of both.
    std::string table;
    Column column;
    std::string schema;
    // Never empty, since the null-mask test takes the first pair as its sample. Each pair holds
    // the value written and the text expected from mdb-export.
    std::vector<std::pair<Value, std::string>> values;
};

// Dates count days from 1899-12-30 with the time as a fraction: 45356 is 2024-03-05, and 13:45:10
// is 49510 of 86400 seconds, about 0.573.
const double k20240305_134510 = 45356 + (13 * 3600 + 45 * 60 + 10) / 86400.0;
// A backslash and an N, the text Export asks mdb-export to print for NULL.
const std::string kNull = "\\N";

// Builds the table that the type, schema and null-mask tests share; each call returns equal
// contents, so writing and checking can call it separately. Money values count ten-thousandths, so
// 125000 reads back as 12.5000. Numeric values are padded to the column's scale, so "0" at scale 3
// comes back as 0.000.
std::vector<TypeCase> TypeCases() {
    // 9000 bytes exceed two 4096-byte pages, so this value has to be split, while the 2000-byte
    // one fits on a single page.
    const Bytes big = Pattern(9000);
    return {
        {"是否", {"值", ColumnType::Bool}, "Boolean NOT NULL", {{true, "1"}, {false, "0"}}},
        {"字节", {"值", ColumnType::Byte}, "Byte",
         {{std::int64_t{0}, "0"}, {std::int64_t{1}, "1"}, {std::int64_t{255}, "255"}}},
        {"整数", {"值", ColumnType::Int}, "Integer",
         {{std::int64_t{-32768}, "-32768"}, {std::int64_t{0}, "0"}, {std::int64_t{32767}, "32767"}}},
        {"长整数", {"值", ColumnType::Long}, "Long Integer",
         {{std::int64_t{INT32_MIN}, "-2147483648"}, {std::int64_t{-1}, "-1"}, {std::int64_t{0}, "0"},
          {std::int64_t{INT32_MAX}, "2147483647"}}},
        {"货币", {"值", ColumnType::Money}, "Currency",
         {{std::int64_t{125000}, "12.5000"}, {std::int64_t{12345678}, "1234.5678"},
          {std::int64_t{-30000}, "-3.0000"}, {std::int64_t{0}, "0.0000"}, {std::int64_t{1}, "0.0001"},
          {std::int64_t{INT64_MIN}, "-922337203685477.5808"},
          {std::int64_t{INT64_MAX}, "922337203685477.5807"}}},
        {"单精度", {"值", ColumnType::Float}, "Single",
         {{1.5, "1.5"}, {-0.25, "-0.25"}, {0.0, "0"}, {123456.7, "123456.7"}}},
        {"双精度", {"值", ColumnType::Double}, "Double",
         {{3.25, "3.25"}, {-1e-300, "-1e-300"}, {0.1, "0.1"}, {std::int64_t{-7}, "-7"},
          {1234567890.125, "1234567890.125"}}},
        {"日期", {"值", ColumnType::DateTime}, "DateTime",
         {{0.0, "1899-12-30 00:00:00"}, {k20240305_134510, "2024-03-05 13:45:10"},
          {36526.5, "2000-01-01 12:00:00"}}},
        {"文本", {"值", ColumnType::Text}, "Text (255)",
         {{std::string("张三"), "张三"}, {Repeat("题", 255), Repeat("题", 255)},
          {std::string("tab\there"), "tab\\there"}, {std::string("Ünïcödé ascii"), "Ünïcödé ascii"}}},
        {"备注", {"值", ColumnType::Memo}, "Memo/Hyperlink (255)",
         {{std::string("短备注"), "短备注"},
          {Repeat("长", 5000), Repeat("长", 5000)},      // 10 000 bytes: a chain of LVAL rows
          {Repeat("x", 1800), Repeat("x", 1800)},        // 3 600 bytes: one LVAL row
          {std::string("一行\n二行"), "一行\\n二行"}}},
        {"对象", {"值", ColumnType::Ole}, "OLE (255)",
         {{Bytes{{0x00, 0xFF, 0x10}}, "00FF10"}, {big, HexOf(big)}, {Pattern(2000), HexOf(Pattern(2000))}}},
        {"小数", {"值", ColumnType::Numeric, 10, 3}, "Numeric (10, 3)",
         {{std::string("-12.345"), "-12.345"}, {std::string("0"), "0.000"},
          {std::string("1234567.8"), "1234567.800"}, {std::string("0.005"), "0.005"}}},
        {"大小数", {"值", ColumnType::Numeric, 28, 8}, "Numeric (28, 8)",
         {{std::string("12345678901234567890.12345678"), "12345678901234567890.12345678"},
          {std::string("-99999999999999999999.99999999"), "-99999999999999999999.99999999"}}},
        // libmdb prints a GUID without the dash before its last twelve digits, and mdb-export
        // treats the text as binary (hex with -b hex).
        {"编号", {"值", ColumnType::Guid}, "Replication ID",
         {{std::string("{12345678-9abc-DEF0-1122-334455667788}"),
           Hex("{12345678-9ABC-DEF0-1122334455667788}")},
          {std::string("00000000-0000-0000-0000-000000000001"),
           Hex("{00000000-0000-0000-0000000000000001}")}}},
    };
}

class JetWriter : public jettest::ScratchDir {
protected:
    // Returns the path even when writing failed; the failure is already recorded, because a
    // function with a return value cannot use ASSERT. Reusing a name must replace the earlier
    // file, as the password test does.
    std::string Write(const jet::Database& db, const std::string& name = "t.mdb") {
        std::string path = Path(name), error;
        EXPECT_TRUE(jet::WriteDatabase(db, path, &error)) << error;
        return path;
    }
};

jet::Database TypeDatabase() {
    jet::Database db;
    for (const TypeCase& c : TypeCases()) {
        // Every table gets an ID column, numbered from 1 in row order, so a row that is lost or
        // out of place shows up apart from the value under test.
        jet::Table t{c.table, {{"ID", ColumnType::Long}, c.column}, {}};
        std::int64_t id = 1;
        for (const auto& v : c.values) t.rows.push_back({id++, v.first});
        // The writer refuses NULL for Yes/No, so that table ends with its last value and has one
        // row fewer than the others.
        if (c.column.type != ColumnType::Bool) t.rows.push_back({id++, Value{}});
        db.tables.push_back(std::move(t));
    }
    return db;
}

TEST_F(JetWriter, EveryColumnTypeReadsBackInMdbExport) {
    const std::string file = Write(TypeDatabase());
    for (const TypeCase& c : TypeCases()) {
        SCOPED_TRACE(c.table);
        auto rows = Export(file, c.table);
        // The values and the closing NULL row. The header row is added in the next check, so two
        // Yes/No values give 2 here and 3 exported rows.
        std::size_t expected_rows = c.values.size() + (c.column.type == ColumnType::Bool ? 0 : 1);
        // Has to stop the test on failure, since the loop below indexes the rows by value number.
        ASSERT_EQ(rows.size(), expected_rows + 1);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"ID", "值"}));
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            ASSERT_EQ(rows[i + 1].size(), 2u);
            EXPECT_EQ(rows[i + 1][0], std::to_string(i + 1));
            EXPECT_EQ(rows[i + 1][1], c.values[i].second) << "value " << i;
        }
        if (c.column.type != ColumnType::Bool) {
            EXPECT_EQ(rows.back()[1], kNull);
        }
    }
}

TEST_F(JetWriter, TablesAndSchemaListWhatWasWritten) {
    const std::string file = Write(TypeDatabase());
    std::vector<std::string> names;
    for (const TypeCase& c : TypeCases()) names.push_back(c.table);
    // An exact match in the order of writing, which also proves that system tables stay out of the
    // plain listing.
    EXPECT_EQ(jettest::Tables(file), names);
    auto with_system = jettest::Tables(file, true);
    // Only presence is checked, so the writer may add further system tables without breaking this.
    EXPECT_NE(std::find(with_system.begin(), with_system.end(), "MSysObjects"), with_system.end());
    for (const TypeCase& c : TypeCases()) {
        SCOPED_TRACE(c.table);
        auto schema = jettest::Schema(file, c.table);
        ASSERT_EQ(schema.size(), 2u);
        EXPECT_EQ(schema[0], (std::pair<std::string, std::string>{"ID", "Long Integer"}));
        EXPECT_EQ(schema[1], (std::pair<std::string, std::string>{"值", c.schema}));
    }
}

// Reads every row through libmdb and reports, per row, which columns its null mask marks NULL.
std::vector<std::vector<bool>> NullMasks(const std::string& file, const std::string& table_name,
                                         unsigned* num_rows_in_tdef = nullptr) {
    // Stays empty if the file or table cannot be read. A failure is recorded as well, so the cause
    // is named before the caller's size check fails.
    std::vector<std::vector<bool>> result;
    MdbHandle* mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
    if (!mdb) {
        ADD_FAILURE() << "mdb_open failed";
        return result;
    }
    // libmdb takes the name as a non-const char pointer, so it gets a copy of its own.
    std::string name = table_name;
    MdbTableDef* table = mdb_read_table_by_name(mdb, name.data(), MDB_TABLE);
    if (!table || !mdb_read_columns(table)) {
        ADD_FAILURE() << "table " << table_name;
        // The definition may exist even though its columns could not be read, so it is freed
        // before the handle is closed.
        if (table) mdb_free_tabledef(table);
        mdb_close(mdb);
        return result;
    }
    // The count stored in the table definition, which is independent of the rows the loop below
    // reaches; the large-table test compares both with the number written.
    if (num_rows_in_tdef) *num_rows_in_tdef = table->num_rows;
    mdb_rewind_table(table);
    std::vector<MdbField> fields(table->num_cols);
    while (mdb_fetch_row(table)) {
        int start = 0;
        size_t len = 0;
        // mdb_fetch_row has already moved cur_row past the row it delivered, hence the minus one.
        mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &start, &len);
        // The high bits of a row's offset are flags; the mask leaves the position within the page.
        int n = mdb_crack_row(table, start & 0x1FFF, len, fields.data());
        EXPECT_EQ(n, static_cast<int>(table->num_cols));
        std::vector<bool> nulls;
        for (unsigned i = 0; i < table->num_cols; ++i) nulls.push_back(fields[i].is_null != 0);
        result.push_back(nulls);
    }
    mdb_free_tabledef(table);
    mdb_close(mdb);
    return result;
}

TEST_F(JetWriter, NullAndEmptyTextAreDistinctInTheNullMask) {
    // mdb-export shows both as empty; the null mask tells them apart.
    jet::Database db;
    // One column for each nullable type, then an empty text, an empty memo and Yes/No. The first
    // row is NULL wherever it can be, and the second holds values throughout.
    std::vector<Column> cols;
    std::vector<Value> nulls, values;
    for (const TypeCase& c : TypeCases()) {
        // Yes/No cannot take the NULL of the first row. It is added last instead, so that index n
        // - 1 is the exception and everything before it is nullable.
        if (c.column.type == ColumnType::Bool) continue;
        cols.push_back({c.table, c.column.type, c.column.precision, c.column.scale});
        nulls.push_back(Value{});
        values.push_back(c.values.front().first);
    }
    cols.push_back({"空文本", ColumnType::Text});
    cols.push_back({"空备注", ColumnType::Memo});
    cols.push_back({"是否", ColumnType::Bool});
    // These follow the order of the three columns just added. False stands where a NULL would be
    // rejected.
    nulls.insert(nulls.end(), {Value{}, Value{}, false});
    values.insert(values.end(), {std::string(), std::string(), true});
    db.tables.push_back({"混合", cols, {nulls, values}});
    const std::string file = Write(db);

    auto masks = NullMasks(file, "混合");
    ASSERT_EQ(masks.size(), 2u);
    const std::size_t n = cols.size();
    // Stops before the Yes/No column. The two empty texts are covered here: NULL in the first row,
    // not NULL in the second.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        EXPECT_TRUE(masks[0][i]) << cols[i].name;
        EXPECT_FALSE(masks[1][i]) << cols[i].name;
    }
    // A Yes/No value has no bytes of its own but lives in the null mask, so libmdb reports false
    // as NULL.
    EXPECT_TRUE(masks[0][n - 1]);   // Yes/No false: bit clear
    EXPECT_FALSE(masks[1][n - 1]);  // Yes/No true: bit set
    auto rows = Export(file, "混合");
    ASSERT_EQ(rows.size(), 3u);
    // Row 0 is the header, so rows[1] is the NULL row. In the value row only Yes/No is compared,
    // since the type test checks the other texts.
    for (std::size_t i = 0; i + 1 < n; ++i) EXPECT_EQ(rows[1][i], kNull) << cols[i].name;
    EXPECT_EQ(rows[1][n - 1], "0");
    EXPECT_EQ(rows[2][n - 1], "1");
}

// Formats a double with up to 16 significant digits and no trailing zeros, to match mdb-export:
// 0.5 stays "0.5" and 128.0 becomes "128".
std::string G16(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.16g", d);
    return buf;
}

TEST_F(JetWriter, HundredThousandRowsOverManyPages) {
    const int kRows = 100000;
    jet::Table t{"抽观众", {{"ID", ColumnType::Long}, {"姓名", ColumnType::Text}, {"分", ColumnType::Double}}, {}};
    t.rows.reserve(kRows);
    for (int i = 1; i <= kRows; ++i)
        t.rows.push_back({std::int64_t{i}, "观众" + std::to_string(i), i * 0.5});
    jet::Database db;
    // A one-row table and an empty one follow the large one, so their definitions and rows must
    // still be found behind its many pages.
    db.tables = {std::move(t), {"小表", {{"ID", ColumnType::Long}}, {{std::int64_t{7}}}},
                 {"空表", {{"ID", ColumnType::Long}, {"备注", ColumnType::Memo}}, {}}};
    const std::string file = Write(db);
    // 400 pages are 1 638 400 bytes, a little over 16 bytes for each of the 100 000 rows.
    EXPECT_GT(std::filesystem::file_size(file), 400u * 4096);  // several hundred data pages

    auto rows = Export(file, "抽观众");
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows) + 1);
    // The header takes index 0, so row i holds ID i. 255 and 256 straddle the point where a
    // one-byte counter would wrap, and the last rows show that the page chain is followed to its
    // end.
    for (int i : {1, 2, 255, 256, 50000, 99999, 100000}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[static_cast<std::size_t>(i)],
                  (std::vector<std::string>{std::to_string(i), "观众" + std::to_string(i),
                                            G16(i * 0.5)}));
    }
    unsigned count = 0;
    // Walks every page through libmdb, while count receives the total recorded in the definition;
    // a writer could get either one wrong alone.
    EXPECT_EQ(NullMasks(file, "抽观众", &count).size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(count, static_cast<unsigned>(kRows));
    EXPECT_EQ(Export(file, "小表").size(), 2u);
    // A table without rows still exports its header line.
    EXPECT_EQ(Export(file, "空表"), (std::vector<std::vector<std::string>>{{"ID", "备注"}}));
    EXPECT_EQ(jettest::Tables(file), (std::vector<std::string>{"抽观众", "小表", "空表"}));
}

TEST_F(JetWriter, WideTableDefinitionSpansSeveralPages) {
    // 200 columns with 60-character names make a table definition of about 30 KB.
    jet::Table t{"宽表", {}, {{}, {}}};
    for (int c = 0; c < 200; ++c) {
        // The number in front keeps the names distinct, which the writer requires, and makes them
        // 59 to 61 characters long.
        const std::string name = std::to_string(c) + Repeat("列", 58);
        t.columns.push_back({name, c % 2 ? ColumnType::Text : ColumnType::Long});
        // Even columns are Long and odd ones Text, yet both hold the column's number, so a single
        // comparison with std::to_string(c) serves for either type.
        t.rows[0].push_back(c % 2 ? Value(std::to_string(c)) : Value(std::int64_t{c}));
        t.rows[1].push_back(Value{});
    }
    jet::Database db;
    db.tables = {t};
    const std::string file = Write(db);
    auto schema = jettest::Schema(file, "宽表");
    ASSERT_EQ(schema.size(), 200u);
    // The last column's name and type lie at the far end of the definition, so they come out right
    // only if all its pages are joined in order.
    EXPECT_EQ(schema[199].first, t.columns[199].name);
    EXPECT_EQ(schema[199].second, "Text (255)");
    auto rows = Export(file, "宽表");
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[1].size(), 200u);
    for (int c = 0; c < 200; ++c) {
        EXPECT_EQ(rows[0][static_cast<std::size_t>(c)], t.columns[static_cast<std::size_t>(c)].name);
        EXPECT_EQ(rows[1][static_cast<std::size_t>(c)], std::to_string(c));
        EXPECT_EQ(rows[2][static_cast<std::size_t>(c)], kNull);
    }
}

TEST_F(JetWriter, IndirectUsageMapsReadBack) {
    // A process-wide switch: while it is set, every database written uses indirect maps, whatever
    // its size.
    jet::testing::force_indirect_usage_maps = true;
    jet::Table t{"表", {{"ID", ColumnType::Long}, {"备注", ColumnType::Memo}}, {}};
    // Lengths run from 0 to 699 characters and start again, so rows 700 and 1400 have an empty
    // memo.
    for (int i = 1; i <= 1500; ++i) t.rows.push_back({std::int64_t{i}, Repeat("注", i % 700)});
    jet::Database db;
    db.tables = {t};
    const std::string file = Write(db);
    // Reset straight after writing and before the first ASSERT, which could leave the test and
    // carry the setting into later ones.
    jet::testing::force_indirect_usage_maps = false;
    auto rows = Export(file, "表");
    ASSERT_EQ(rows.size(), 1501u);
    // 1321 % 700 is 621 characters, in a row of the second cycle of lengths.
    EXPECT_EQ(rows[1321][1], Repeat("注", 1321 % 700));
    EXPECT_EQ(rows[700][1], kNull);  // the empty memo
}

TEST_F(JetWriter, LongValuesMoveOutOfAFullRow) {
    // Three memos of 1000 characters do not fit one row together: some go to LVAL pages.
    jet::Table t{"长", {{"a", ColumnType::Memo}, {"b", ColumnType::Memo}, {"c", ColumnType::Memo},
                        {"d", ColumnType::Text}}, {}};
    // At two bytes a character each memo takes 2000 bytes and the text 510. Even two memos with
    // the text make 4510, more than a 4096-byte page, so at least two memos must move out.
    t.rows.push_back({Repeat("甲", 1000), Repeat("乙", 1000), Repeat("丙", 1000), Repeat("丁", 255)});
    jet::Database db;
    db.tables = {t};
    auto rows = Export(Write(db), "长");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{Repeat("甲", 1000), Repeat("乙", 1000),
                                                 Repeat("丙", 1000), Repeat("丁", 255)}));
}

// The password bytes as libmdb leaves page 0 after opening (it unmasks the RC4 region itself),
// with the creation-date mask removed.
std::string StoredPassword(const std::string& file) {
    MdbHandle* mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
    // Shorter than the 40 bytes callers compare with, so a failed open can never match an expected
    // password.
    if (!mdb) return "<open failed>";
    double date;
    // The creation date is a double at 0x72, copied out because that offset is not aligned for a
    // direct read.
    std::memcpy(&date, mdb->pg_buf + 0x72, 8);
    // Only the whole days form the mask; the cast to a signed integer drops the time of day.
    const auto mask = static_cast<std::uint32_t>(static_cast<std::int32_t>(date));
    std::string units;
    // Forty bytes hold 20 two-byte characters. The mask's four bytes repeat along them, lowest
    // first, and a second XOR undoes the first. A date of 45356, which is 0xB12C, would give 2C B1
    // 00 00.
    for (int i = 0; i < 40; ++i)
        units += static_cast<char>(mdb->pg_buf[0x42 + i] ^ static_cast<std::uint8_t>(mask >> (8 * (i % 4))));
    EXPECT_EQ(mdb->f->db_key, 0u);
    mdb_close(mdb);
    return units;
}

TEST_F(JetWriter, PasswordIsStoredMaskedInTheHeader) {
    jet::Database db;
    db.tables = {{"表", {{"ID", ColumnType::Long}}, {{std::int64_t{1}}}}};
    struct Case {
        std::string password;
        // The 40 header bytes expected after unmasking: two per character, low byte first, with
        // zeros to the end. The literals need explicit lengths because they contain zero bytes.
        std::string ucs2;
    } cases[] = {{"", std::string(40, '\0')},
                 {"pw", std::string("p\0w\0", 4) + std::string(36, '\0')},
                 {"秘密123456789012345678", ""}};  // 20 characters, the most there is room for
    // The expected bytes come from the writer's own conversion, so this case checks the masking
    // and placement of a full-length password, not the conversion to UTF-16.
    auto u = jet::detail::Utf16Bytes(cases[2].password);
    cases[2].ucs2.assign(u.begin(), u.end());
    cases[2].ucs2.resize(40, '\0');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        db.password = c.password;
        const std::string file = Write(db, "p.mdb");
        EXPECT_EQ(StoredPassword(file), c.ucs2);
        EXPECT_EQ(jettest::Tables(file), std::vector<std::string>{"表"});
    }
}

TEST_F(JetWriter, RejectsWhatItCannotWrite) {
    // Builds a database with one table, one column and one row, so the only thing left to reject
    // is the column or value passed in.
    auto one = [](Column c, Value v) {
        jet::Database db;
        db.tables = {{"表", {c}, {{v}}}};
        return db;
    };
    jet::Database dup_tables;
    // The names differ only in case, and so do the columns below: both comparisons must ignore it.
    dup_tables.tables = {{"A", {{"x", ColumnType::Long}}, {}}, {"a", {{"x", ColumnType::Long}}, {}}};
    jet::Database dup_cols;
    dup_cols.tables = {{"A", {{"x", ColumnType::Long}, {"X", ColumnType::Text}}, {}}};
    jet::Database width;
    width.tables = {{"A", {{"x", ColumnType::Long}}, {{std::int64_t{1}, std::int64_t{2}}}}};
    jet::Database system_name = one({"x", ColumnType::Long}, std::int64_t{1});
    system_name.tables[0].name = "MSysFoo";
    jet::Database long_password = one({"x", ColumnType::Long}, std::int64_t{1});
    // One character over the limit of 20; the password test writes the longest that is accepted.
    long_password.password = std::string(21, 'p');
    struct Case {
        const char* what;
        jet::Database db;
        // A fragment looked up inside the error text, so the wording around it may change. It also
        // ties each case to its own reason, since a rejection on other grounds would not contain
        // it.
        const char* message;
    } cases[] = {
        {"no tables", jet::Database{}, "no tables"},
        {"byte 256", one({"x", ColumnType::Byte}, std::int64_t{256}), "out of range"},
        {"int -32769", one({"x", ColumnType::Int}, std::int64_t{-32769}), "out of range"},
        {"long 2^31", one({"x", ColumnType::Long}, std::int64_t{1} << 31), "out of range"},
        {"bool null", one({"x", ColumnType::Bool}, Value{}), "cannot hold NULL"},
        {"text 256", one({"x", ColumnType::Text}, Repeat("字", 256)), "at most 255"},
        {"bad utf-8", one({"x", ColumnType::Text}, std::string("\xff\xfe")), "not valid UTF-8"},
        {"text as number", one({"x", ColumnType::Long}, std::string("1")), "expected an integer"},
        {"bad guid", one({"x", ColumnType::Guid}, std::string("{1234}")), "not a GUID"},
        {"single range", one({"x", ColumnType::Float}, 1e39), "out of range for Single"},
        {"decimal scale", one({"x", ColumnType::Numeric, 10, 2}, std::string("1.234")), "decimals"},
        {"decimal size", one({"x", ColumnType::Numeric, 4, 2}, std::string("123.4")), "does not fit"},
        {"decimal text", one({"x", ColumnType::Numeric}, std::string("1e5")), "not a decimal"},
        {"duplicate tables", dup_tables, "two tables"},
        {"duplicate columns", dup_cols, "two columns"},
        {"row width", width, "2 values for 1 columns"},
        {"system name", system_name, "reserved"},
        {"password", long_password, "at most 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // All cases share this path, which works because a rejected database must leave no file;
        // one left behind would also fail the cases after it.
        const std::string path = Path("bad.mdb");
        EXPECT_FALSE(jet::WriteDatabase(c.db, path, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    std::string error;
    // The database itself is valid, so the error can only come from the missing folder.
    EXPECT_FALSE(jet::WriteDatabase(one({"x", ColumnType::Long}, std::int64_t{1}),
                                    Path("no/such/dir/x.mdb"), &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST_F(JetWriter, OutputIsTheSameEachTime) {
    jet::Database db = TypeDatabase();
    // With a password set, the masked header bytes are part of the comparison too.
    db.password = "pw";
    // Reads the whole file in binary mode, so a difference in length counts as well as one in
    // content.
    auto read = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Nothing that varies between runs of the writer, such as the current time, uninitialised
    // padding or the file's name, may reach the output. The creation date in the header is
    // compared along with the rest.
    EXPECT_EQ(read(Write(db, "a.mdb")), read(Write(db, "b.mdb")));
}

}  // namespace
