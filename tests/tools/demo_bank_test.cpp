// The demo bank's text tables, built the way the build makes 试题/st.mdb and read back.
#include <filesystem>
#include <map>
#include <set>

#include "jet_test_util.h"
#include "jet_writer.h"

namespace {

// The risk question's digit test: first digit at most 2, second at most 5, and a third digit
// above 3 needs a fourth digit of 0.
bool PassesDigitTest(const std::string& code) {
    auto digit = [&](std::size_t i) { return i < code.size() && code[i] != '-' ? code[i] - '0' : 0; };
    if (digit(0) > 2 || digit(1) > 5) return false;
    return digit(2) <= 3 || digit(3) == 0;
}

class DemoBank : public jettest::ScratchDir {};

TEST_F(DemoBank, BuildsAndHoldsACompetition) {
    const std::string bank = Path("st.mdb");
    auto r = jettest::Run(std::string(JET_BUILD_PATH) + " " + jettest::Quote(bank) + " " +
                              jettest::Quote(DEMO_DIR "/试题.tsv") + " " +
                              jettest::Quote(DEMO_DIR "/抽观众.tsv"),
                          true);
    ASSERT_EQ(r.status, 0) << r.out;

    auto q = jettest::Export(bank, "试题");
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q[0], (std::vector<std::string>{"ID", "周次", "单位", "赛程", "答题人", "题目", "分数",
                                              "答案", "秒数"}));
    EXPECT_GE(q.size(), 36u);
    EXPECT_LE(q.size(), 46u);
    std::map<std::string, int> stages;
    std::set<long> ids;
    int drawn = 0;
    long last_normal = 0, first_risk = 1L << 30;
    for (std::size_t i = 1; i < q.size(); ++i) {
        const auto& row = q[i];
        ASSERT_EQ(row.size(), 9u);
        SCOPED_TRACE(row[0]);
        const long id = std::stol(row[0]);
        EXPECT_TRUE(ids.insert(id).second) << "duplicate ID";
        ++stages[row[3]];
        drawn += row[4] == "抽取员工";
        const int seconds = std::stoi(row[8]);
        EXPECT_GE(seconds, 20);
        EXPECT_LE(seconds, 60);
        for (int f : {1, 2, 3, 4, 5, 6, 7}) EXPECT_FALSE(row[static_cast<std::size_t>(f)].empty());
        if (row[3] == "第四轮风险") {
            EXPECT_EQ(row[0].size(), 4u);
            EXPECT_TRUE(PassesDigitTest(row[0]));
            EXPECT_EQ(row[6], row[0].substr(2) + "分");  // the code's last two digits are its points
            first_risk = std::min(first_risk, id);
        } else if (row[3] != "加赛题") {
            last_normal = std::max(last_normal, id);
        }
    }
    EXPECT_EQ(stages["加赛题"], 3);
    EXPECT_GE(stages["第四轮风险"], 6);
    EXPECT_GE(stages["第一轮必答"], 5);
    EXPECT_GE(stages["第二轮抢答"], 5);
    EXPECT_GE(drawn, 3);
    EXPECT_LT(last_normal, first_risk);  // in ID order the ordinary rounds come first
    // The unit shows on the welcome page followed by "专场".
    EXPECT_LE(q[1][2].size(), 6u * 3) << q[1][2];

    auto names = jettest::Export(bank, "抽观众");
    ASSERT_GE(names.size(), 51u);
    EXPECT_EQ(names[0], (std::vector<std::string>{"ID", "姓名"}));
    std::set<std::string> distinct;
    for (std::size_t i = 1; i < names.size(); ++i) {
        EXPECT_EQ(names[i][0], std::to_string(i));
        EXPECT_FALSE(names[i][1].empty());
        distinct.insert(names[i][1]);
    }
    EXPECT_EQ(distinct.size(), names.size() - 1);
}

}  // namespace
