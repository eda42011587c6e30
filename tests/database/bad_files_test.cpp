// Files that are no bank: the open fails and nothing crashes, hangs or leaks.
#include "database/database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "bank_fixture.h"

namespace {

using namespace bank;

// Gives damaged or foreign files to the Access reader and checks that they are refused, or that
// whatever still opens can be read to its end. Both tests write one good bank, take its bytes and
// spoil copies of them. Exercise then makes the same calls on the connection, whether it opened or
// not. OpenFails demands a refusal for each file, while SpoiltPagesNeverCrash ignores the result
// of the open, since small damage may leave a readable bank. The random generators have fixed
// seeds, so each run uses the same bytes.
class BadFiles : public Folder {};

// Everything a set can do, on every table the bank had, whatever the open gave.
void Exercise(db::DBConnection& connection) {
    // One set serves all the opens, so each of them also has to replace what the one before left
    // behind.
    db::RecordSet set;
    set.SetConnection(connection);
    const std::pair<const char*, const char*> tables[] = {{"试题", "ID"}, {"抽观众", "ID"}};
    for (const auto& [table, key] : tables) {
        // A braced list runs its calls from left to right and runs them all; a chain with && would
        // stop at the first failure.
        const bool opens[] = {set.OpenRecordSet(table, db::RecordSet::KindTable),
                              set.OpenSorted(table, std::string(key) + " DESC"),
                              set.OpenWhere(table, std::string(key) + "=2"),
                              set.OpenWhere(table, "赛程='加赛题'")};
        (void)opens;
        if (set.OpenSorted(table, key)) {
            EXPECT_GE(set.RecordCount(), 0);
            // Position turns negative once MoveNext has left the last row, which ends the loop.
            for (; set.Position() >= 0; set.MoveNext()) {
                std::string text;
                // The names come from both tables, so some are missing in either one; such a read
                // may fail but must not crash.
                for (const char* field : {"ID", "姓名", "题目", "秒数", "赛程"}) set.ReadFieldText(field, text);
            }
        } else {
            // A failed open leaves no rows from the open before it: the count is -1 and the
            // position -2.
            EXPECT_EQ(set.RecordCount(), -1);
            EXPECT_EQ(set.Position(), -2);
        }
    }
}

TEST_F(BadFiles, OpenFails) {
    const std::string good = Write({Questions(), Names(40)}, "good.mdb");
    const std::vector<char> bytes = Bytes(good);
    // Makes sure that the cuts and the zeroed page below fall inside the file.
    ASSERT_GE(bytes.size(), 5 * 4096u);

    std::mt19937 random(12345);
    // 64 KiB is 16 whole pages, so the noise has a plausible length.
    std::vector<char> noise(64 * 1024);
    for (char& c : noise) c = static_cast<char>(random());
    std::vector<char> jet3 = bytes;
    jet3[0x14] = 0;  // Jet 3: another page size
    std::vector<char> ace = bytes;
    const std::string aceSignature = "Standard ACE DB";
    std::copy(aceSignature.begin(), aceSignature.end(), ace.begin() + 4);
    // Half a page is cut off, so the length is no multiple of 4096.
    std::vector<char> halfPage(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() - 2048));
    std::vector<char> twoPages(bytes.begin(), bytes.begin() + 2 * 4096);
    std::vector<char> noCatalog = bytes;
    // Page 2 starts at byte 8192 and holds the definition of the catalogue, without which no table
    // can be found.
    std::memset(noCatalog.data() + 2 * 4096, 0, 4096);
    const std::string text = "ID\t姓名\n1\t张三\n";

    struct Case {
        const char* name;
        std::vector<char> content;
    } cases[] = {
        {"empty.mdb", {}},
        {"tiny.mdb", {'\0', '\1'}},
        {"random.mdb", noise},
        {"text.mdb", std::vector<char>(text.begin(), text.end())},
        {"jet3.mdb", jet3},
        {"ace.mdb", ace},
        {"halfpage.mdb", halfPage},
        {"twopages.mdb", twoPages},
        {"nocatalog.mdb", noCatalog},
        {"zeros.mdb", std::vector<char>(bytes.size(), 0)},
    };
    for (const Case& c : cases) {
        Put(PathOf(c.name), c.content);
        db::DBConnection connection;
        EXPECT_FALSE(connection.OpenAccessDatabase(PathOf(c.name), "")) << c.name;
        EXPECT_FALSE(connection.IsOpen()) << c.name;
        Exercise(connection);
    }

    db::DBConnection connection;
    EXPECT_FALSE(connection.OpenAccessDatabase(PathOf("missing.mdb"), ""));
    EXPECT_FALSE(connection.OpenAccessDatabase(PathOf(""), ""));  // the folder itself
    // A folder that carries a bank's name: the path exists but is no file.
    std::filesystem::create_directories(PathOf("st.mdb"));
    EXPECT_FALSE(connection.OpenAccessDatabase(PathOf("st.mdb"), ""));
    EXPECT_FALSE(connection.OpenAccessDatabase("", ""));
    // A C string would end at the zero byte and name the good bank, so the open has to look at the
    // whole length.
    const std::string good2 = good + std::string(1, '\0') + "x";
    EXPECT_FALSE(connection.OpenAccessDatabase(good2, ""));
    Exercise(connection);
}

// Every page of a good bank spoilt in turn, in several ways: whatever opens must read safely.
TEST_F(BadFiles, SpoiltPagesNeverCrash) {
    const std::string good = Write({Questions(), Names(300)}, "good.mdb");
    const std::vector<char> bytes = Bytes(good);
    const std::size_t pages = bytes.size() / 4096;
    std::mt19937 random(99);
    const std::string path = PathOf("spoilt.mdb");
    for (std::size_t page = 0; page < pages; ++page) {
        for (int way = 0; way < 4; ++way) {
            std::vector<char> spoilt = bytes;
            char* p = spoilt.data() + page * 4096;
            switch (way) {
            case 0: std::memset(p, 0, 4096); break;
            // The first 8 bytes of the page stay, so its type is still recognised while the other
            // 4088 are spoilt.
            case 1: std::memset(p + 8, 0xFF, 4088); break;
            case 2: for (int i = 0; i < 4096; ++i) p[i] = static_cast<char>(random()); break;
            // At most 16 bytes change, since a position can be drawn twice; most of the page stays
            // plausible.
            case 3: for (int i = 0; i < 16; ++i) p[random() % 4096] = static_cast<char>(random()); break;
            }
            Put(path, spoilt);
            db::DBConnection connection;
            connection.OpenAccessDatabase(path, "");
            Exercise(connection);
        }
    }
}

}  // namespace
