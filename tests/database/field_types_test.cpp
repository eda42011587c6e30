// The text form of every column type, read back from a real bank.
#include "database/database.h"

#include <gtest/gtest.h>

#include "bank_fixture.h"

namespace {

using namespace bank;

// Each test gets a bank file of its own with one table, 类型, that has one column per type and four
// rows. Column n numbers the rows, and At() finds a row by it. Rows 1 to 3 carry ordinary and
// extreme values; row 4 is NULL in every column but n and yes.
class FieldTypes : public Folder {
protected:
    void SetUp() override {
        Folder::SetUp();
        longMemo_.clear();
        // 429 times 安 and 2571 times x: 3000 characters, of three bytes and of one byte in UTF-8,
        // so that a character cut at any joint shows when the whole text is compared.
        for (int i = 0; i < 3000; ++i) longMemo_ += (i % 7 == 0) ? "安" : "x";  // many pages' worth
        Table t{"类型",
                {{"n", ColumnType::Long},
                 {"yes", ColumnType::Bool},
                 {"byte", ColumnType::Byte},
                 {"int", ColumnType::Int},
                 {"long", ColumnType::Long},
                 {"money", ColumnType::Money},
                 {"single", ColumnType::Float},
                 {"double", ColumnType::Double},
                 {"date", ColumnType::DateTime},
                 {"text", ColumnType::Text},
                 {"memo", ColumnType::Memo},
                 {"ole", ColumnType::Ole},
                 {"decimal", ColumnType::Numeric, 18, 4},
                 {"guid", ColumnType::Guid}},
                {}};
        // The values stand in column order. Money is given in ten-thousandths, so 125000 is 12.5;
        // a date is given in days from 1899-12-30, so the .75 in 45351.75 is 18:00.
        t.rows.push_back({I(1), true, I(255), I(-32768), I(2147483647), I(125000), 30.0, 12.9,
                          45351.75, S("第一轮必答 ＡＢ😀"), S("短备注"), jet::Bytes{{1, 2, 3}},
                          S("-12.345"), S("{12345678-9ABC-DEF0-1234-56789ABCDEF0}")});
        // The empty text and the empty object here are values, not NULL; row 4 has the NULLs to
        // tell them from.
        t.rows.push_back({I(2), false, I(0), I(45), I(-7), I(12345678), -0.5, 30.0, 0.0,
                          S(""), longMemo_, jet::Bytes{}, S("0"), N()});
        // -1e-9 vanishes at eight decimals but keeps its sign, hence the expected "-0.00000000".
        t.rows.push_back({I(3), false, I(7), I(0), I(0), I(-30000), 12.9, -1e-9, -1.25, S("x"),
                          S("y"), N(), S("123456789012.3456"), N()});
        t.rows.push_back({I(4), true, N(), N(), N(), N(), N(), N(), N(), N(), N(), N(), N(), N()});
        path_ = Write({t});
        ASSERT_TRUE(connection_.OpenAccessDatabase(path_, ""));
        set_.SetConnection(connection_);
    }
    // Runs a new query on every call, so the result doesn't depend on where an earlier call left
    // the record set. The checks are EXPECT because an ASSERT can't be used in a function that
    // returns a value.
    std::string At(int n, const char* field) {
        EXPECT_TRUE(set_.OpenWhere("类型", "n=" + std::to_string(n)));
        // Starts with a word no case expects, so a read that leaves the string alone, or adds to
        // it, fails even where the right answer is the empty text.
        std::string text = "old";
        EXPECT_TRUE(set_.ReadFieldText(field, text)) << field;
        return text;
    }
    std::string longMemo_, path_;
    db::DBConnection connection_;
    db::RecordSet set_;
};

TEST_F(FieldTypes, EveryTypeHasItsTextForm) {
    struct Case {
        int row;
        const char* field;
        std::string text;
    } cases[] = {
        {1, "yes", "TRUE"},
        {2, "yes", "FALSE"},
        {1, "byte", "255"},  // unsigned
        {3, "byte", "7"},
        {1, "int", "-32768"},
        {2, "int", "45"},
        {1, "long", "2147483647"},
        {2, "long", "-7"},
        {1, "money", "12.5"},
        {2, "money", "1234.5678"},
        {3, "money", "-3"},
        {1, "single", "30.0000"},
        {2, "single", "-0.5000"},
        {3, "single", "12.9000"},
        {1, "double", "12.90000000"},
        {2, "double", "30.00000000"},
        {3, "double", "-0.00000000"},
        {1, "date", "2024-02-29 18:00:00"},
        {2, "date", "1899-12-30 00:00:00"},
        {3, "date", "1899-12-29 06:00:00"},
        {1, "text", "第一轮必答 ＡＢ😀"},
        {2, "text", ""},
        {1, "memo", "短备注"},
        {1, "ole", "[BLOB]"},
        {2, "ole", "[BLOB]"},  // an empty object is still an object
        {1, "decimal", "-12.34500000"},
        {2, "decimal", "0.00000000"},
        {3, "decimal", "123456789012.34559631"},  // as the nearest double
        {1, "guid", "UN_KNOW"},
    };
    for (const Case& c : cases) EXPECT_EQ(At(c.row, c.field), c.text) << c.row << " " << c.field;
    // Compared apart from the table above because its text is built in SetUp.
    EXPECT_EQ(At(2, "memo"), longMemo_);
}

TEST_F(FieldTypes, NullIsTheEmptyTextInEveryNullableType) {
    // Column yes is left out of the list: row 4 holds true there, which the last check reads back.
    for (const char* field : {"byte", "int", "long", "money", "single", "double", "date", "text",
                              "memo", "ole", "decimal", "guid"})
        EXPECT_EQ(At(4, field), "") << field;
    EXPECT_EQ(At(4, "yes"), "TRUE");
}

// True compares as -1, so yes=-1 finds rows 1 and 4 and yes=1 finds none. text='X' finds the "x"
// of row 3, so case doesn't count, and text='' finds row 2 but not the NULL of row 4.
TEST_F(FieldTypes, ConditionsAndOrdersPerType) {
    struct Case {
        const char* condition;
        int count;
    } matches[] = {
        {"yes=-1", 2}, {"yes=0", 2}, {"yes=1", 0}, {"byte=255", 1}, {"money=-3", 1},
        {"single=30", 1}, {"double=30", 1}, {"date=0", 1}, {"text='X'", 1}, {"text=''", 1},
        {"memo='短备注'", 1}, {"long=-7", 1},
    };
    for (const auto& m : matches) {
        ASSERT_TRUE(set_.OpenWhere("类型", m.condition)) << m.condition;
        EXPECT_EQ(set_.RecordCount(), m.count) << m.condition;
    }
    // The literal must suit the column: quoted for text, a bare number for money and dates.
    // Objects and GUIDs take no condition at all, and an object column can't be sorted by either.
    for (const char* refused : {"ole=1", "guid=1", "text=1", "money='3'", "date='2024-02-29'"})
        EXPECT_FALSE(set_.OpenWhere("类型", refused)) << refused;
    EXPECT_FALSE(set_.OpenSorted("类型", "ole"));

    ASSERT_TRUE(set_.OpenSorted("类型", "money DESC"));
    std::vector<std::string> seen;
    // Position() turns negative once MoveNext() has passed the last row, which ends the loop.
    for (; set_.Position() >= 0; set_.MoveNext()) {
        std::string text;
        set_.ReadFieldText("money", text);
        seen.push_back(text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1234.5678", "12.5", "-3", ""}));  // NULL last
}

}  // namespace
