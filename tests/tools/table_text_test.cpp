// jet::ReadTableText and the jet-build command on real text files.
#include <filesystem>
#include <fstream>

#include "jet_test_util.h"
#include "jet_writer.h"

namespace {

using jet::Bytes;
using jet::ColumnType;
using jet::Value;
using jettest::Quote;
using jettest::Run;

// Gives each test text files in a scratch folder, so that the reader and the command work on real
// paths.
class TableText : public jettest::ScratchDir {
protected:
    // Binary mode keeps \r\n and \n exactly as the test spells them. The stream is a temporary, so
    // it is flushed and closed at the end of its statement, and the file is complete before its
    // path is returned.
    std::string File(const std::string& name, const std::string& text) {
        std::string p = Path(name);
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
};

TEST_F(TableText, ReadsEveryTypeWithEscapesAndNulls) {
    // The byte order mark is a literal of its own because a hex escape takes every hex digit after
    // it: \xBF followed directly by the b of "b:Bool" would be read as one longer escape. The
    // header and the first row end in \r\n, the second row in \n, so both line ends are covered.
    const std::string file = File(
        "试题.tsv",
        "\xEF\xBB\xBF"
        "b:Bool\tby:Byte\ti:Int\tl:Long\tm:Money\tf:Float\td:Double\tt:DateTime\ts:Text\tme:Memo\t"
        "o:Ole\tn:Numeric(10,3)\tg:Guid\r\n"
        "TRUE\t255\t-32768\t-2147483648\t-1234.5678\t1.5\t-2.25\t2024-03-05 13:45:10\t张\\t三\t"
        "一\\n二\\\\\t0x00ff\t-12.345\t{12345678-9abc-def0-1122-334455667788}\r\n"
        "false\t\\N\t\t\\N\t12.5\t\t\t1899-12-30\t\t\\N\t\t\t\n");
    jet::Table t;
    std::string error;
    ASSERT_TRUE(jet::ReadTableText(file, t, &error)) << error;
    // The table's name is the file name without its extension, here with characters outside ASCII.
    EXPECT_EQ(t.name, "试题");
    ASSERT_EQ(t.columns.size(), 13u);
    EXPECT_EQ(t.columns[0].name, "b");  // the byte order mark is not part of the name
    EXPECT_EQ(t.columns[11].type, ColumnType::Numeric);
    EXPECT_EQ(t.columns[11].precision, 10);
    EXPECT_EQ(t.columns[11].scale, 3);
    ASSERT_EQ(t.rows.size(), 2u);
    const auto& r = t.rows[0];
    EXPECT_EQ(r[0], Value(true));
    EXPECT_EQ(r[1], Value(std::int64_t{255}));
    EXPECT_EQ(r[2], Value(std::int64_t{-32768}));
    EXPECT_EQ(r[3], Value(std::int64_t{INT32_MIN}));
    // Money is held as a whole number of ten-thousandths, so -1234.5678 becomes -12345678 with no
    // rounding.
    EXPECT_EQ(r[4], Value(std::int64_t{-12345678}));
    EXPECT_EQ(r[5], Value(1.5));
    EXPECT_EQ(r[6], Value(-2.25));
    // Dates count days from 1899-12-30, which makes 2024-03-05 day 45356; the time is added as a
    // fraction of a day, 49510 of 86400 seconds. The comparison is exact, so the reader has to
    // arrive at the same double to the last bit.
    EXPECT_EQ(r[7], Value(45356 + (13 * 3600 + 45 * 60 + 10) / 86400.0));
    EXPECT_EQ(r[8], Value(std::string("张\t三")));
    EXPECT_EQ(r[9], Value(std::string("一\n二\\")));
    ASSERT_TRUE(std::holds_alternative<Bytes>(r[10]));
    // The 0x prefix is accepted and is not part of the data.
    EXPECT_EQ(std::get<Bytes>(r[10]).data, (std::vector<std::uint8_t>{0x00, 0xFF}));
    // Numeric stays text in the table and turns into digits only when the file is written, so no
    // decimal is lost on the way through a double.
    EXPECT_EQ(r[11], Value(std::string("-12.345")));
    EXPECT_EQ(r[12], Value(std::string("{12345678-9abc-def0-1122-334455667788}")));
    // Second row: \N is NULL, an empty field the empty text in Text and NULL elsewhere.
    const auto& n = t.rows[1];
    EXPECT_EQ(n[0], Value(false));
    EXPECT_EQ(n[1], Value());
    EXPECT_EQ(n[2], Value());
    // 12.5 has fewer than four decimals and is scaled up all the same: 12.5 * 10000 = 125000.
    EXPECT_EQ(n[4], Value(std::int64_t{125000}));
    // The epoch day itself is 0.0, a real value that must stay distinct from NULL.
    EXPECT_EQ(n[7], Value(0.0));
    EXPECT_EQ(n[8], Value(std::string()));
    EXPECT_EQ(n[9], Value());
    EXPECT_EQ(n[10], Value());
}

TEST_F(TableText, RefusesBadInputWithItsLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"empty file", "", "no header"},
        {"header without type", "ID\tName:Text\n", ":1: column 1 header 'ID' is not name:Type"},
        {"unknown type", "ID:Long\tName:String\n", "unknown type 'String'"},
        {"bad numeric type", "x:Numeric(30,2)\n", "unknown type 'Numeric(30,2)'"},
        {"too few fields", "a:Long\tb:Text\n1\n", ":2: 1 fields for 2 columns"},
        {"too many fields", "a:Long\n1\t2\n", ":2: 2 fields for 1 columns"},
        {"not an integer", "a:Long\n1\nabc\n", ":3: column 'a': 'abc' is not an integer"},
        {"byte range", "a:Byte\n256\n", "out of range"},
        {"int range", "a:Int\n32768\n", "out of range"},
        {"long range", "a:Long\n2147483648\n", "out of range"},
        {"huge integer", "a:Long\n99999999999999999999\n", "out of range"},
        {"money decimals", "a:Money\n1.23456\n", "more than 4 decimals"},
        {"money text", "a:Money\n12,5\n", "not an amount"},
        {"double text", "a:Double\n1.5x\n", "not a number"},
        {"single range", "a:Float\n1e39\n", "out of range for Single"},
        {"bad date", "a:DateTime\n2024-02-30\n", "not a date"},
        {"bad time", "a:DateTime\n2024-02-01 25:00:00\n", "not a date"},
        {"not a leap year", "a:DateTime\n2023-02-29\n", "not a date"},
        {"bool word", "a:Bool\nmaybe\n", "not TRUE or FALSE"},
        {"bool null", "a:Bool\n\\N\n", "cannot be NULL"},
        {"bool empty", "a:Bool\n\n", "cannot be empty"},
        {"odd hex", "a:Ole\nabc\n", "odd length"},
        {"bad hex", "a:Ole\nzz\n", "not hex"},
        {"bad escape", "a:Text\nx\\q\n", "unknown escape \\q"},
        {"lone backslash", "a:Text\nx\\\n", "lone backslash"},
        {"invalid utf-8", "a:Text\n\xC3\x28\n", "not valid UTF-8"},
    };
    // The cases share one file name, and each call to File replaces the text of the case before
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jet::Table t;
        std::string error;
        EXPECT_FALSE(jet::ReadTableText(File("bad.tsv", c.text), t, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The message has to name the file as well, since a command line may list several.
        EXPECT_NE(error.find("bad.tsv"), std::string::npos) << error;
    }
    jet::Table t;
    std::string error;
    EXPECT_FALSE(jet::ReadTableText(Path("missing.tsv"), t, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    // A folder is reported as such and not as a file that cannot be opened.
    EXPECT_FALSE(jet::ReadTableText(dir_, t, &error));
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
}

// The returned text must include standard error, where jet-build prints its messages. The status
// pointer is written without a check, so it cannot be null.
std::string JetBuild(const std::string& args, int* status) {
    auto r = Run(std::string(JET_BUILD_PATH) + " " + args, true);
    *status = r.status;
    return r.out;
}

// Takes the whole path from text files through the command to a database that is read back.
TEST_F(TableText, JetBuildMakesABankMdbtoolsReads) {
    File("试题.tsv",
         "ID:Long\t题目:Memo\t秒数:Long\n1\t安全第一\t30\n2\t服务\\t至上\t60\n");
    File("抽观众.tsv", "ID:Long\t姓名:Text\n1\t王小明\n2\t李华\n");
    int status = 0;
    const std::string out = Path("st.mdb");
    // The password option stands after the tables, as options may appear anywhere among the
    // arguments.
    std::string msg = JetBuild(Quote(out) + " " + Quote(Path("试题.tsv")) + " " +
                                   Quote(Path("抽观众.tsv")) + " --password 口令",
                               &status);
    ASSERT_EQ(status, 0) << msg;
    // The tables are expected in command line order.
    EXPECT_EQ(jettest::Tables(out), (std::vector<std::string>{"试题", "抽观众"}));
    // The first expected row is the header. The file's \t escape is stored as a real tab, and the
    // export shows it escaped again.
    EXPECT_EQ(jettest::Export(out, "试题"),
              (std::vector<std::vector<std::string>>{
                  {"ID", "题目", "秒数"}, {"1", "安全第一", "30"}, {"2", "服务\\t至上", "60"}}));
    EXPECT_EQ(jettest::Export(out, "抽观众"),
              (std::vector<std::vector<std::string>>{{"ID", "姓名"}, {"1", "王小明"}, {"2", "李华"}}));
}

// Status 2 marks a wrong command line, answered with the usage text; status 1 marks a correct
// command line whose work failed.
TEST_F(TableText, JetBuildFailsCleanlyOnBadInput) {
    File("good.tsv", "ID:Long\n1\n");
    File("bad.tsv", "ID:Long\nx\n");
    File("dup.tsv", "ID:Long\n1\n");
    std::filesystem::create_directory(Path("sub"));
    // Same file name in another folder, so both inputs give a table named dup.
    File("sub/dup.tsv", "ID:Long\n1\n");
    struct Case {
        const char* what;
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"no arguments", "", 2, "usage: jet-build"},
        {"no tables", Quote(Path("o.mdb")), 2, "usage: jet-build"},
        {"unknown option", "--frobnicate " + Quote(Path("o.mdb")) + " " + Quote(Path("good.tsv")), 2,
         "unknown option --frobnicate"},
        {"password without value", Quote(Path("o.mdb")) + " " + Quote(Path("good.tsv")) + " --password", 2,
         "--password needs a value"},
        {"bad value", Quote(Path("o.mdb")) + " " + Quote(Path("bad.tsv")), 1,
         "bad.tsv:2: column 'ID': 'x' is not an integer"},
        {"missing table file", Quote(Path("o.mdb")) + " " + Quote(Path("none.tsv")), 1, "cannot open"},
        {"two tables of one name", Quote(Path("o.mdb")) + " " + Quote(Path("dup.tsv")) + " " + Quote(Path("sub/dup.tsv")), 1,
         "two tables are named 'dup'"},
        {"unwritable output", Quote(Path("nodir/o.mdb")) + " " + Quote(Path("good.tsv")), 1, "cannot create"},
        {"password too long", Quote(Path("o.mdb")) + " " + Quote(Path("good.tsv")) + " --password=" + std::string(21, 'x'), 1,
         "at most 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int status = 0;
        std::string msg = JetBuild(c.args, &status);
        EXPECT_EQ(status, c.status) << msg;
        EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
        // The cases share one folder, so a database left by any of them would also fail those
        // after it.
        EXPECT_FALSE(std::filesystem::exists(Path("o.mdb")));
    }
}

}  // namespace
