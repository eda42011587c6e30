// DBConnection and RecordSet on real banks: every operation, the record-set edges, the query
// failures, snapshots and the password.
#include "database/database.h"

#include <gtest/gtest.h>

#include "bank_fixture.h"
#include "jet_internal.h"

namespace {

using namespace bank;

// Runs connections and record sets against banks written for each test. The Bank fixture connects
// to eight questions and five names and binds one set; a test then opens that set, moves through
// it and reads fields by name. Data is checked through Read and Walk, state through RecordCount
// and Position, where negative positions mean that there is no current row. Later tests replace,
// remove or encode the file to see what an open set keeps and what the next open finds. Read
// starts from an old text, so a call that leaves its output untouched shows up.
std::string Read(const db::RecordSet& set, const char* field) {
    std::string text = "old text";
    set.ReadFieldText(field, text);
    return text;
}

// The IDs of every row from the current one on, leaving the set after its last row.
std::vector<std::string> Walk(db::RecordSet& set, const char* field = "ID") {
    std::vector<std::string> seen;
    // Stops at -4 after the last row, or at once with -2 when there are no rows.
    while (set.Position() >= 0) {
        seen.push_back(Read(set, field));
        set.MoveNext();
    }
    return seen;
}

// Each test begins with an open connection and a set that is bound to it but not yet opened. The
// bank has the default name st.mdb, so a later Write without a name replaces this very file.
class Bank : public Folder {
protected:
    void SetUp() override {
        Folder::SetUp();
        path_ = Write({Questions(), Names(5)});
        // A fatal failure in SetUp keeps the test body from running on a closed connection.
        ASSERT_TRUE(connection_.OpenAccessDatabase(path_, ""));
        ASSERT_TRUE(set_.SetConnection(connection_));
    }
    std::string path_;
    db::DBConnection connection_;
    db::RecordSet set_;
};

// With an empty password the string ends after the path; the password test below shows the longer
// form.
TEST_F(Bank, ConnectionStringIsTheProviderAndThePath) {
    EXPECT_TRUE(connection_.IsOpen());
    EXPECT_EQ(connection_.ConnectionString(), "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + path_);
}

TEST_F(Bank, SortedOpenDeliversAscendingIdsStableForEqualKeys) {
    ASSERT_TRUE(set_.OpenSorted("试题", "ID ASC"));
    EXPECT_EQ(set_.RecordCount(), 8);
    EXPECT_EQ(set_.Position(), 0);
    EXPECT_EQ(Walk(set_), (std::vector<std::string>{"-5", "1110", "1120", "1120", "1230", "9001", "9002", "9003"}));
    // Walk left the set after its last row, so it is opened afresh. Two moves then pass -5 and
    // 1110 and reach the first 1120.
    ASSERT_TRUE(set_.OpenSorted("试题", "ID ASC"));
    set_.MoveNext();
    set_.MoveNext();
    EXPECT_EQ(Read(set_, "题目"), "Q1120a");  // stored order among equal IDs
    set_.MoveNext();
    EXPECT_EQ(Read(set_, "题目"), "Q1120b");

    ASSERT_TRUE(set_.OpenSorted("试题", "ID DESC"));
    // Q1120a still comes before Q1120b. Reversing the ascending order would swap them, so
    // descending needs a stable sort of its own.
    EXPECT_EQ(Walk(set_, "题目"), (std::vector<std::string>{"E3", "E2", "E1", "Q1230", "Q1120a", "Q1120b", "Q1110", "Q-5"}));
}

TEST_F(Bank, SortedOnNullableNumberAndOnText) {
    // NULL first when ascending; numbers in numeric order, not as texts.
    ASSERT_TRUE(set_.OpenSorted("试题", "秒数"));
    // The empty text is the NULL of question 9002; the two 20s belong to 9001 and 9003.
    EXPECT_EQ(Walk(set_, "秒数"), (std::vector<std::string>{"", "-5", "20", "20", "25", "30", "45", "60"}));
    ASSERT_TRUE(set_.OpenSorted("抽观众", "姓名 desc"));
    EXPECT_EQ(Read(set_, "姓名"), "员工5");
}

TEST_F(Bank, WholeTableAndQueryWithoutOrderKeepStoredOrder) {
    ASSERT_TRUE(set_.OpenRecordSet("试题", db::RecordSet::KindTable));
    EXPECT_EQ(Walk(set_), (std::vector<std::string>{"1230", "1110", "9001", "1120", "-5", "9002", "1120", "9003"}));
    // Keywords are accepted in lower and in upper case.
    ASSERT_TRUE(set_.OpenRecordSet("select * from 抽观众", db::RecordSet::KindQuery));
    EXPECT_EQ(set_.RecordCount(), 5);
    ASSERT_TRUE(set_.OpenRecordSet("SELECT * FROM 抽观众 WHERE ID=3", db::RecordSet::KindQuery));
    EXPECT_EQ(Read(set_, "姓名"), "员工3");
    // 3 is neither of the kinds used above. The set was open until here, and the refused open
    // closes it.
    EXPECT_FALSE(set_.OpenRecordSet("抽观众", 3));
    EXPECT_FALSE(set_.IsOpen());
}

TEST_F(Bank, WhereDeliversMatchingRowsInStoredOrder) {
    ASSERT_TRUE(set_.OpenWhere("试题", "赛程='加赛题'"));
    EXPECT_EQ(Walk(set_, "题目"), (std::vector<std::string>{"E1", "E2", "E3"}));

    ASSERT_TRUE(set_.OpenWhere("试题", "ID=1120"));  // two questions, the first current
    EXPECT_EQ(set_.RecordCount(), 2);
    EXPECT_EQ(set_.Position(), 0);
    // 2号队 belongs to the 1120 stored first, 4号队 to the other.
    EXPECT_EQ(Read(set_, "答题人"), "2号队");

    // The minus sign has to be read as part of the number.
    ASSERT_TRUE(set_.OpenWhere("试题", "ID=-5"));
    EXPECT_EQ(Read(set_, "秒数"), "-5");

    ASSERT_TRUE(set_.OpenWhere("抽观众", "ID=4"));
    EXPECT_EQ(set_.RecordCount(), 1);
    EXPECT_EQ(set_.Position(), 0);
    EXPECT_EQ(Read(set_, "姓名"), "员工4");
    EXPECT_EQ(Read(set_, "id"), "4");  // field names ignore case, as Jet's do
}

TEST_F(Bank, OpenWithoutRowsSucceedsAndHasNoCurrentRecord) {
    // The last number has 20 digits and exceeds the 64-bit range. It matches no row, but it is
    // still a valid condition and must not fail the open.
    for (const char* condition : {"ID=-1", "ID=77777", "赛程='第四轮风险'", "ID=99999999999999999999"}) {
        ASSERT_TRUE(set_.OpenWhere("试题", condition)) << condition;
        EXPECT_TRUE(set_.IsOpen());
        EXPECT_EQ(set_.RecordCount(), 0);
        // The position is -2 for a set that is not open, too. The count tells them apart: 0 here,
        // -1 there.
        EXPECT_EQ(set_.Position(), -2);
        EXPECT_FALSE(set_.MoveFirst());
        EXPECT_FALSE(set_.MoveLast());
        EXPECT_FALSE(set_.MoveNext());
        EXPECT_FALSE(set_.MovePrevious());
        // A failed read empties the output as well, so no text from an earlier row can be taken
        // for this one's.
        std::string text = "old";
        EXPECT_FALSE(set_.ReadFieldText("ID", text));
        EXPECT_EQ(text, "");
    }
}

TEST_F(Bank, MovesAtTheEdges) {
    ASSERT_TRUE(set_.OpenWhere("试题", "赛程='加赛题'"));
    EXPECT_TRUE(set_.MoveLast());
    EXPECT_EQ(set_.Position(), 2);
    // Stepping off the end still counts as a move and returns true. Only the next call, made from
    // past the end, returns false and changes nothing.
    EXPECT_TRUE(set_.MoveNext());  // past the last row
    EXPECT_EQ(set_.Position(), -4);
    EXPECT_EQ(Read(set_, "题目"), "");
    std::string text;
    EXPECT_FALSE(set_.ReadFieldText("题目", text));
    EXPECT_FALSE(set_.MoveNext());
    EXPECT_EQ(set_.Position(), -4);
    EXPECT_TRUE(set_.MovePrevious());  // back onto the last row
    EXPECT_EQ(set_.Position(), 2);
    EXPECT_EQ(Read(set_, "题目"), "E3");

    EXPECT_TRUE(set_.MoveFirst());
    // The front mirrors the end, with -3 in place of -4.
    EXPECT_TRUE(set_.MovePrevious());  // before the first row
    EXPECT_EQ(set_.Position(), -3);
    EXPECT_FALSE(set_.ReadFieldText("题目", text));
    EXPECT_FALSE(set_.MovePrevious());
    EXPECT_EQ(set_.Position(), -3);
    EXPECT_TRUE(set_.MoveNext());  // onto the first row again
    EXPECT_EQ(set_.Position(), 0);
    EXPECT_EQ(set_.RecordCount(), 3);

    // With a single row, first and last are the same, so MoveLast succeeds and stays at 0.
    ASSERT_TRUE(set_.OpenWhere("抽观众", "ID=1"));  // one row
    EXPECT_EQ(set_.Position(), 0);
    EXPECT_EQ(set_.RecordCount(), 1);
    EXPECT_TRUE(set_.MoveLast());
    EXPECT_EQ(set_.Position(), 0);
}

TEST_F(Bank, ReadOfAMissingFieldGivesTheEmptyText) {
    ASSERT_TRUE(set_.OpenSorted("试题", "ID ASC"));
    std::string text = "old";
    // A missing field and a NULL both give the empty text; only the return value tells them apart,
    // false here and true for the NULL below.
    EXPECT_FALSE(set_.ReadFieldText("不存在", text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(set_.ReadFieldText("答题人", text));
    EXPECT_EQ(text, "3号队");
    // The second row in ID order is 1110, with 30 seconds.
    set_.MoveNext();
    EXPECT_TRUE(set_.ReadFieldText("秒数", text));
    EXPECT_EQ(text, "30");
    ASSERT_TRUE(set_.OpenWhere("试题", "ID=9002"));
    text = "old";
    EXPECT_TRUE(set_.ReadFieldText("秒数", text));  // NULL
    EXPECT_EQ(text, "");
}

TEST_F(Bank, FailedOpensLeaveTheSetNotOpen) {
    struct Case {
        const char* table;
        const char* text;
        // Chooses the call: true passes the text to OpenSorted as an order, false to OpenWhere as
        // a condition.
        bool sorted;
    } cases[] = {
        {"没有", "ID ASC", true},        // no such table
        {"试题", "无此列 ASC", true},    // no such column
        {"试题", "ID ASCENDING", true},
        {"试题", "ID, 秒数", true},
        {"试题", "ID='1230'", false},    // number column against a text
        {"试题", "赛程=1", false},       // text column against a number
        {"试题", "ID>1", false},
        {"试题", "ID=1 OR 1=1", false},
        {"试题", "无此列=1", false},
        {"试题; drop table 试题", "ID=1", false},
        {"", "ID=1", false},
    };
    for (const Case& c : cases) {
        // Each case starts from a set with eight rows, so the checks below prove that the failed
        // open has dropped them.
        ASSERT_TRUE(set_.OpenSorted("试题", "ID ASC"));
        ASSERT_EQ(set_.RecordCount(), 8);
        const bool opened = c.sorted ? set_.OpenSorted(c.table, c.text) : set_.OpenWhere(c.table, c.text);
        EXPECT_FALSE(opened) << c.table << " / " << c.text;
        EXPECT_FALSE(set_.IsOpen());
        EXPECT_EQ(set_.RecordCount(), -1);
        EXPECT_EQ(set_.Position(), -2);
        EXPECT_FALSE(set_.MoveFirst());
        EXPECT_FALSE(set_.MoveNext());
        EXPECT_EQ(Read(set_, "ID"), "");
    }
    EXPECT_FALSE(set_.OpenRecordSet("没有", db::RecordSet::KindTable));
    // A query that breaks off after where is refused and not taken as one without a condition.
    EXPECT_FALSE(set_.OpenRecordSet("select * from 试题 where", db::RecordSet::KindQuery));
}

// Needs no bank: a set without a connection must answer each call with failure, using the same -1
// and -2 as after a failed open.
TEST(RecordSetAlone, NeverOpenedAndUnboundSets) {
    db::RecordSet set;
    EXPECT_FALSE(set.IsOpen());
    EXPECT_EQ(set.RecordCount(), -1);
    EXPECT_EQ(set.Position(), -2);
    EXPECT_FALSE(set.MoveFirst());
    EXPECT_FALSE(set.MoveLast());
    EXPECT_FALSE(set.MoveNext());
    EXPECT_FALSE(set.MovePrevious());
    std::string text = "old";
    EXPECT_FALSE(set.ReadFieldText("ID", text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(set.OpenSorted("试题", "ID ASC"));
    EXPECT_FALSE(set.OpenWhere("抽观众", "ID=1"));
    EXPECT_FALSE(set.OpenRecordSet("抽观众", db::RecordSet::KindTable));
    EXPECT_EQ(set.RecordCount(), -1);

    // Bound to a connection that never opened: every open fails.
    db::DBConnection closed;
    EXPECT_FALSE(closed.IsOpen());
    // Binding does not ask whether the connection is open, and it may be repeated; the failure
    // comes at the open.
    EXPECT_TRUE(set.SetConnection(closed));
    EXPECT_TRUE(set.SetConnection(closed));
    EXPECT_FALSE(set.OpenRecordSet("抽观众", db::RecordSet::KindTable));
    EXPECT_EQ(set.Position(), -2);
}

TEST_F(Bank, BindingAgainTouchesNeitherRowsNorCurrentRecord) {
    ASSERT_TRUE(set_.OpenSorted("试题", "ID ASC"));
    // Moves off row 0 first, because a reset to the start would otherwise go unnoticed.
    set_.MoveNext();
    EXPECT_TRUE(set_.SetConnection(connection_));
    EXPECT_EQ(set_.Position(), 1);
    EXPECT_EQ(set_.RecordCount(), 8);
}

TEST_F(Bank, TwoSetsShareTheConnection) {
    db::RecordSet draw;
    draw.SetConnection(connection_);
    ASSERT_TRUE(set_.OpenSorted("试题", "ID ASC"));
    // Parks this set on row 7, the last of eight. The six opens of the other set must not move it.
    set_.MoveLast();
    ASSERT_TRUE(draw.OpenRecordSet("抽观众", db::RecordSet::KindTable));
    EXPECT_EQ(draw.RecordCount(), 5);
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(draw.OpenWhere("抽观众", "ID=" + std::to_string(i)));
        EXPECT_EQ(Read(draw, "姓名"), "员工" + std::to_string(i));
    }
    EXPECT_EQ(set_.Position(), 7);
    EXPECT_EQ(Read(set_, "题目"), "E3");
}

TEST_F(Bank, ReopeningTheConnectionClosesItFirst) {
    // The failed open has already given up the old bank, and the connection string names the path
    // that was tried.
    EXPECT_FALSE(connection_.OpenAccessDatabase(PathOf("missing.mdb"), ""));
    EXPECT_FALSE(connection_.IsOpen());
    EXPECT_EQ(connection_.ConnectionString(),
              "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + PathOf("missing.mdb"));
    // The set was bound before the change and follows the connection to its new state.
    EXPECT_FALSE(set_.OpenSorted("试题", "ID ASC"));
    EXPECT_EQ(set_.RecordCount(), -1);

    const std::string other = Write({Names(2, "别人")}, "other.mdb");
    // The set is not bound again: it looks at the same connection object, which now stands for
    // another bank.
    ASSERT_TRUE(connection_.OpenAccessDatabase(other, ""));
    EXPECT_FALSE(set_.OpenSorted("试题", "ID ASC"));  // that bank has no questions
    ASSERT_TRUE(set_.OpenWhere("抽观众", "ID=2"));
    EXPECT_EQ(Read(set_, "姓名"), "别人2");
}

TEST_F(Bank, SetOutlivingItsConnectionKeepsItsRowsAndFailsItsOpens) {
    db::RecordSet set;
    {
        // This connection ends with the inner block while the set lives on.
        db::DBConnection connection;
        ASSERT_TRUE(connection.OpenAccessDatabase(path_, ""));
        set.SetConnection(connection);
        ASSERT_TRUE(set.OpenWhere("抽观众", "ID=2"));
    }
    // The set holds its rows itself and can still read them. A new open needs the connection, so
    // it fails and drops the rows.
    EXPECT_EQ(Read(set, "姓名"), "员工2");
    EXPECT_FALSE(set.OpenWhere("抽观众", "ID=3"));
    EXPECT_EQ(set.RecordCount(), -1);
}

// Snapshot: the rows are fixed at the open; a change to the file shows at the next open.
TEST_F(Bank, ChangesToTheFileShowAtTheNextOpenOnly) {
    db::RecordSet draw;
    draw.SetConnection(connection_);
    ASSERT_TRUE(set_.OpenSorted("试题", "ID ASC"));
    ASSERT_TRUE(draw.OpenRecordSet("抽观众", db::RecordSet::KindTable));
    draw.MoveLast();
    EXPECT_EQ(Read(draw, "姓名"), "员工5");

    Write({Questions(), Names(7, "新人")});  // rewritten and renamed over the old file
    // Five and not seven: the set still shows the rows it took at its open, although the file has
    // been replaced.
    EXPECT_EQ(draw.RecordCount(), 5);
    EXPECT_EQ(Read(draw, "姓名"), "员工5");
    EXPECT_EQ(set_.RecordCount(), 8);

    // The connection was not reopened; opening the set is enough to read the new file.
    ASSERT_TRUE(draw.OpenRecordSet("抽观众", db::RecordSet::KindTable));
    EXPECT_EQ(draw.RecordCount(), 7);
    ASSERT_TRUE(draw.OpenWhere("抽观众", "ID=6"));
    EXPECT_EQ(Read(draw, "姓名"), "新人6");
    EXPECT_EQ(set_.RecordCount(), 8);  // the question set still holds its own rows
}

TEST_F(Bank, InPlaceRewriteOfTheSameSizeIsSeen) {
    const std::string a = Write({Names(3, "张三")}, "a.mdb");
    const std::string b = Write({Names(3, "李四")}, "b.mdb");
    // Both names take the same number of bytes, so the files are equally long. A check by size and
    // time alone could then miss the change made below.
    ASSERT_EQ(Bytes(a).size(), Bytes(b).size());
    db::DBConnection connection;
    ASSERT_TRUE(connection.OpenAccessDatabase(a, ""));
    db::RecordSet draw;
    draw.SetConnection(connection);
    ASSERT_TRUE(draw.OpenWhere("抽观众", "ID=1"));
    EXPECT_EQ(Read(draw, "姓名"), "张三1");
    Put(a, Bytes(b));  // same file, same size, likely the same tick of the clock
    // The set that is already open keeps the old name; only the open that follows may show the new
    // one.
    EXPECT_EQ(Read(draw, "姓名"), "张三1");
    ASSERT_TRUE(draw.OpenWhere("抽观众", "ID=1"));
    EXPECT_EQ(Read(draw, "姓名"), "李四1");
}

TEST_F(Bank, FileRemovedOrSpoiltAfterConnectingFailsTheNextOpen) {
    db::RecordSet draw;
    draw.SetConnection(connection_);
    ASSERT_TRUE(draw.OpenWhere("抽观众", "ID=1"));
    // The rows already read stay readable without the file; the next open needs it and fails.
    std::filesystem::remove(path_);
    EXPECT_EQ(Read(draw, "姓名"), "员工1");
    EXPECT_FALSE(draw.OpenWhere("抽观众", "ID=1"));
    EXPECT_EQ(draw.RecordCount(), -1);
    // The path exists again, with two pages of content that is no bank.
    Put(path_, std::vector<char>(8192, 'x'));
    EXPECT_FALSE(draw.OpenWhere("抽观众", "ID=1"));
    // The connection recovers without being reopened, since the set's open looks at the file anew.
    Write({Names(2)});  // and a good file again
    EXPECT_TRUE(draw.OpenWhere("抽观众", "ID=1"));
}

TEST_F(Bank, PasswordIsAnAccessCheck) {
    const std::string locked = Write({Names(2)}, "locked.mdb", "秘密pw");
    db::DBConnection connection;
    EXPECT_FALSE(connection.OpenAccessDatabase(locked, ""));
    EXPECT_FALSE(connection.IsOpen());
    // Upper and lower case count, and so does the trailing space in the next try.
    EXPECT_FALSE(connection.OpenAccessDatabase(locked, "秘密PW"));
    EXPECT_FALSE(connection.OpenAccessDatabase(locked, "秘密pw "));
    ASSERT_TRUE(connection.OpenAccessDatabase(locked, "秘密pw"));
    // A given password is appended to the connection string as a further part.
    EXPECT_EQ(connection.ConnectionString(),
              "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + locked + ";Jet OLEDB:Database Password=秘密pw");
    db::RecordSet set;
    set.SetConnection(connection);
    ASSERT_TRUE(set.OpenWhere("抽观众", "ID=2"));
    EXPECT_EQ(Read(set, "姓名"), "员工2");

    // 20 characters is the greatest length for a Jet password. The first 19 alone must be refused,
    // which shows that the last one is compared too.
    const std::string longest = Write({Names(1)}, "longest.mdb", "abcdefghijklmnopqrst");
    EXPECT_FALSE(connection.OpenAccessDatabase(longest, "abcdefghijklmnopqrs"));
    EXPECT_TRUE(connection.OpenAccessDatabase(longest, "abcdefghijklmnopqrst"));

    // A file without a password opens whatever password is given, as with Jet.
    EXPECT_TRUE(connection.OpenAccessDatabase(path_, "anything"));
}

}  // namespace

namespace {

// An encoded file: a database key in the header, and every later page under RC4 keyed with the
// key XOR the page number. Made here from a plain bank, as Access would have stored it.
TEST_F(Bank, EncodedFileReadsAsThePlainOne) {
    std::vector<char> bytes = Bytes(Write({Questions(), Names(30)}, "plain.mdb"));
    auto* p = reinterpret_cast<std::uint8_t*>(bytes.data());
    const std::uint8_t headerKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
    // RC4 with the same key undoes itself, so this call decodes 128 header bytes from 0x18 on. The
    // key is then placed at 0x3E, inside that range, and the second call encodes the header again.
    // Without the first call the key would be stored in the wrong form.
    jet::detail::Rc4(headerKey, 4, p + 0x18, 128);
    const std::uint32_t dbKey = 0x5A17C3E9;
    // Stores the key with its low byte first: E9, C3, 17, 5A.
    for (int i = 0; i < 4; ++i) p[0x3E + i] = static_cast<std::uint8_t>(dbKey >> (8 * i));
    jet::detail::Rc4(headerKey, 4, p + 0x18, 128);
    // Starts at 1, because page 0 is the header and has its own encoding.
    for (std::size_t page = 1; page < bytes.size() / 4096; ++page) {
        // Each page has its own key: page 1 gives 5A17C3E8, stored again with the low byte first.
        // Pages must therefore stay at their numbers.
        const std::uint32_t k = dbKey ^ static_cast<std::uint32_t>(page);
        const std::uint8_t key[4] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8),
                                     static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 24)};
        jet::detail::Rc4(key, 4, p + page * 4096, 4096);
    }
    const std::string encoded = PathOf("encoded.mdb");
    Put(encoded, bytes);

    db::DBConnection connection;
    ASSERT_TRUE(connection.OpenAccessDatabase(encoded, ""));
    db::RecordSet set;
    set.SetConnection(connection);
    ASSERT_TRUE(set.OpenSorted("试题", "ID ASC"));
    EXPECT_EQ(set.RecordCount(), 8);
    // The first row by ID is -5, the same result as from the plain bank.
    EXPECT_EQ(Read(set, "题目"), "Q-5");
    ASSERT_TRUE(set.OpenWhere("抽观众", "ID=30"));
    EXPECT_EQ(Read(set, "姓名"), "员工30");
}


// Thousands of rows over many data pages, found through either kind of usage map: the bitmap
// in the definition and the list of bitmap pages that large tables need.
TEST_F(Bank, ManyRowsThroughBothKindsOfUsageMap) {
    for (const bool indirect : {false, true}) {
        // This flag is shared by the whole program and steers the writer only. It is reset right
        // after the write, so that no later bank is built with it.
        jet::testing::force_indirect_usage_maps = indirect;
        const std::string path = Write({Names(3000)}, indirect ? "indirect.mdb" : "direct.mdb");
        jet::testing::force_indirect_usage_maps = false;
        db::DBConnection connection;
        ASSERT_TRUE(connection.OpenAccessDatabase(path, ""));
        db::RecordSet set;
        set.SetConnection(connection);
        ASSERT_TRUE(set.OpenRecordSet("抽观众", db::RecordSet::KindTable));
        EXPECT_EQ(set.RecordCount(), 3000) << indirect;
        set.MoveLast();
        EXPECT_EQ(Read(set, "ID"), "3000");
        // Both ends, the middle, and 255 and 256, where the ID no longer fits one byte.
        for (int id : {1, 255, 256, 1500, 2999, 3000}) {
            ASSERT_TRUE(set.OpenWhere("抽观众", "ID=" + std::to_string(id)));
            EXPECT_EQ(Read(set, "姓名"), "员工" + std::to_string(id)) << indirect;
        }
        // The order is reversed, so the last stored row becomes the current one; this sorts all
        // 3000 rows and not just those of one page.
        ASSERT_TRUE(set.OpenSorted("抽观众", "ID DESC"));
        EXPECT_EQ(Read(set, "ID"), "3000");
    }
}

}  // namespace
