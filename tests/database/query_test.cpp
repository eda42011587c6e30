// The query forms the console issues, and everything else turned away.
#include "query.h"

#include <gtest/gtest.h>

using db::detail::ParseQuery;
using db::detail::Query;

// The result is tested before it is dereferenced, here and below, since a refused query yields no
// Query to look into.
TEST(QueryForms, WholeTable) {
    const auto q = ParseQuery("select * from 抽观众");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->form, Query::Form::Whole);
    EXPECT_EQ(q->table, "抽观众");
}

// Without a direction the order is ascending. Keywords match in either case, any run of blanks,
// tabs or line breaks separates words, and square brackets are taken off names, so [秒数] comes back
// as 秒数.
TEST(QueryForms, OrderAscendingDescendingAndDefault) {
    struct Case {
        const char* sql;
        const char* column;
        bool descending;
    } cases[] = {
        {"select * from 试题 order by ID ASC", "ID", false},
        {"select * from 试题 order by ID", "ID", false},
        {"SELECT * FROM 试题 ORDER BY ID desc", "ID", true},
        {"select  *  from\t[试题]\norder   by [秒数] Asc", "秒数", false},
    };
    for (const Case& c : cases) {
        const auto q = ParseQuery(c.sql);
        ASSERT_TRUE(q) << c.sql;
        EXPECT_EQ(q->form, Query::Form::Order) << c.sql;
        EXPECT_EQ(q->table, "试题") << c.sql;
        EXPECT_EQ(q->column, c.column) << c.sql;
        EXPECT_EQ(q->descending, c.descending) << c.sql;
    }
}

TEST(QueryForms, ConditionWithNumberOrText) {
    auto q = ParseQuery("select * from 抽观众 where ID=17");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->form, Query::Form::Where);
    EXPECT_EQ(q->column, "ID");
    EXPECT_FALSE(q->literal.isText);
    EXPECT_TRUE(q->literal.fitsInteger);
    EXPECT_EQ(q->literal.integer, 17);

    // Blanks around the equals sign are allowed, and the minus sign belongs to the number.
    q = ParseQuery("select * from 试题 where ID = -1");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->literal.integer, -1);

    q = ParseQuery("select * from 试题 where 赛程='加赛题'");
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->literal.isText);
    EXPECT_EQ(q->literal.text, "加赛题");

    // A doubled quote inside a text literal stands for one quote and doesn't end the literal.
    q = ParseQuery("select * from 试题 where 答案='it''s'");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->literal.text, "it's");

    // Twenty nines are beyond a 64-bit integer, whose largest value is about 9.2e18. The query is
    // still accepted, but only literal.number can be used, and the nearest double is 1e20; callers
    // must look at fitsInteger before they read literal.integer.
    q = ParseQuery("select * from 试题 where ID=99999999999999999999");
    ASSERT_TRUE(q);
    EXPECT_FALSE(q->literal.fitsInteger);
    EXPECT_DOUBLE_EQ(q->literal.number, 1e20);
}

// What is accepted is one column, one equals sign and one literal, or one order column with at
// most one direction, and nothing after it. So a semicolon, a second condition, a comment, a
// fraction such as 1.5, or a where together with an order by each make the whole text fail; no
// valid beginning is taken on its own.
TEST(QueryForms, EverythingElseIsRefused) {
    const char* refused[] = {
        "",
        "select",
        "select * from",
        "select ID from 试题",
        "delete * from 试题",
        "select * from 试题;",
        "select * from 试题 where",
        "select * from 试题 where ID",
        "select * from 试题 where ID=",
        "select * from 试题 where ID==1",
        "select * from 试题 where ID>1",
        "select * from 试题 where ID<>1",
        "select * from 试题 where ID=1.5",
        "select * from 试题 where ID=12ab",
        "select * from 试题 where ID=abc",
        "select * from 试题 where ID=1 and 秒数=2",
        "select * from 试题 where ID=1 or 1=1",
        "select * from 试题 where 1=ID",
        "select * from 试题 where 赛程='加赛题",
        "select * from 试题 where 赛程=\"加赛题\"",
        "select * from 试题 order ID",
        "select * from 试题 order by",
        "select * from 试题 order by ID ASC DESC",
        "select * from 试题 order by ID, 秒数",
        "select * from 试题 order by ID ascending",
        "select * from 试题 where ID=1 order by ID",
        "select * from 试题 order by ID where ID=1",
        "select * from order by ID",
        "select * from [] order by ID",
        "select * from 试题 -- comment",
        "select * from 试题 union select * from 抽观众",
    };
    for (const char* sql : refused) EXPECT_FALSE(ParseQuery(sql)) << sql;
}
