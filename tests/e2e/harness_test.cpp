// The harness itself, against plain X programs: it must work before any console test can be
// trusted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "harness.h"

namespace e2e {
namespace {

// Fixture that gives each test its own X session and a temporary folder. Tests start their
// programs through Client(), which runs them in that folder and sends their output there, so a
// failed test can print what they wrote.
class HarnessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearScreenshots();
        std::string error;
        ASSERT_TRUE(x_.Start(&error)) << error;
        dir_ = MakeTempDir("e2e-harness");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        // Has to come first: the clients' stderr lies in dir_ and Diagnose() looks at the live
        // session, and both are gone a few lines below.
        if (HasFailure())
            std::printf("display %s\nclient stderr:\n%s\n%s\n", x_.display_name().c_str(),
                        ReadFile(dir_ + "/err").c_str(), x_.Diagnose().c_str());
        // Clients end before the server they are connected to, and the folder goes last because it
        // is their working directory.
        for (auto& p : clients_) p->Kill();
        x_.Stop();
        RemoveTree(dir_);
    }
    // The returned reference stays good when clients_ grows, since the vector moves only the
    // pointers. Clients of one test share the same out and err files.
    Process& Client(const std::vector<std::string>& argv) {
        clients_.push_back(std::make_unique<Process>());
        EXPECT_TRUE(clients_.back()->Start(argv, x_.ClientEnvironment(), dir_, dir_ + "/out",
                                           dir_ + "/err"));
        return *clients_.back();
    }

    XSession x_;
    std::string dir_;
    std::vector<std::unique_ptr<Process>> clients_;
};

TEST_F(HarnessTest, FindsAManagedWindowWithItsFrameAndStacking) {
    Client({"xmessage", "-title", "甲 probe", "-geometry", "+200+150", "hello"});
    const auto a = x_.WaitWindow("甲 probe");
    ASSERT_TRUE(a) << x_.Describe();
    const Rect outer = x_.OuterRect(*a), client = x_.ClientRect(*a);
    // The frame holds the client with a title bar above it.
    EXPECT_LE(outer.x, client.x);
    // Strict only here: the title bar must take some height, while the other borders may be zero
    // pixels wide.
    EXPECT_LT(outer.y, client.y) << outer.str() << " / " << client.str();
    EXPECT_GE(outer.x + outer.w, client.x + client.w);
    EXPECT_GE(outer.y + outer.h, client.y + client.h);

    Client({"xmessage", "-title", "乙 probe", "-geometry", "+600+150", "world"});
    const auto b = x_.WaitWindow("乙 probe");
    ASSERT_TRUE(b);
    EXPECT_TRUE(x_.StacksAbove(*b, *a)) << "a new window opens on top";
    EXPECT_TRUE(WaitFor([&] { return x_.ActiveWindow() == b; })) << "and takes the focus";

    // A click raises and focuses the window under the pointer.
    const Rect ca = x_.ClientRect(*a);
    ASSERT_TRUE(x_.Click(ca.x + 5, ca.y + 5));
    EXPECT_TRUE(WaitFor([&] { return x_.StacksAbove(*a, *b) && x_.FocusWindow() == a; }))
        << x_.Describe();
}

TEST_F(HarnessTest, KeysReachTheFocusedWindowAndExitCodesAreRead) {
    // xmessage exits with the number after the chosen label. Return presses the default button, so
    // 7 proves the key arrived, and 8 would mean the wrong button.
    Process& p = Client({"xmessage", "-title", "keys", "-buttons", "yes:7,no:8", "-default",
                         "yes", "press Return"});
    const auto w = x_.WaitWindow("keys");
    ASSERT_TRUE(w);
    // Key events go to whichever window has the focus, so Return sent earlier could miss this one.
    ASSERT_TRUE(WaitFor([&] { return x_.FocusWindow() == w; }));
    ASSERT_TRUE(x_.Key("Return"));
    EXPECT_EQ(p.Wait(10s), 7);
    EXPECT_TRUE(x_.WaitGone("keys"));
}

TEST_F(HarnessTest, TheWindowManagersCloseEndsAClientThatAsksForIt) {
    Process& p = Client({"xmessage", "-title", "close me", "bye"});
    const auto w = x_.WaitWindow("close me");
    ASSERT_TRUE(w);
    ASSERT_TRUE(x_.Close(*w));
    // Any exit code will do, even 128 + signal; only a client still running after the timeout
    // fails.
    EXPECT_TRUE(p.Wait(10s).has_value());
    EXPECT_TRUE(x_.WaitGone("close me"));
}

TEST_F(HarnessTest, ScreenshotsShowWhatIsOnScreenAndAreKept) {
    const Image empty = x_.Grab();
    ASSERT_EQ(empty.width, 1280);
    ASSERT_EQ(empty.height, 1024);
    Client({"xmessage", "-title", "shot", "-geometry", "300x200+100+100", "-bg", "red",
            "-fg", "red", "-xrm", "*Command.background: red", "-xrm", "*Command.foreground: red",
            "-xrm", "*Command.borderColor: red", "x"});
    const auto w = x_.WaitWindow("shot");
    ASSERT_TRUE(w);
    const Rect c = x_.ClientRect(*w);
    Image shot;
    // A window can be mapped before it has painted itself, so grabs repeat until red dominates.
    // The last one stays in shot for the checks below.
    EXPECT_TRUE(WaitFor([&] {
        shot = x_.Grab();
        return shot.ShareNear(c, {255, 0, 0}, 8) > 0.6;
    })) << "client " << c.str() << " mostly " << shot.MostCommon(c).str();
    EXPECT_GT(shot.ShareChanged(empty, c), 0.6);
    // A patch beside the window must look as before. With the client at x = 100 and 300 wide it
    // starts at x = 450, and fewer than 100 of its 10,000 pixels may differ.
    EXPECT_LT(shot.ShareChanged(empty, {c.x + c.w + 50, c.y, 100, 100}), 0.01);
    const std::string path = ScreenshotPath("red");
    ASSERT_TRUE(shot.SavePng(path));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 100);
}

TEST(HarnessSessions, TwoSessionsRunSideBySideOnTheirOwnDisplays) {
    XSession a, b;
    std::string error;
    ASSERT_TRUE(a.Start(&error)) << error;
    ASSERT_TRUE(b.Start(&error)) << error;
    EXPECT_NE(a.display_name(), b.display_name());
    // A copy, because display_name() returns a reference into the session that is about to stop.
    const std::string name = a.display_name();
    a.Stop();
    // The server is gone with its lock file once the session stops.
    struct stat st {};
    // For display ":99" this looks for /tmp/.X99-lock; a nonzero result means there is no such
    // file.
    EXPECT_NE(stat(("/tmp/.X" + name.substr(1) + "-lock").c_str(), &st), 0);
    EXPECT_TRUE(b.running());
}

TEST(HarnessFiles, ListingsShowCreatedChangedAndRemovedFiles) {
    const std::string d = MakeTempDir("e2e-list");
    ASSERT_TRUE(WriteFile(d + "/a", "1"));
    ASSERT_TRUE(WriteFile(d + "/b", "2"));
    const TreeListing before = ListTree(d);
    EXPECT_EQ(DiffListings(before, ListTree(d)), "");
    // The size changes too, so the change shows even if both writes get the same modification
    // time.
    ASSERT_TRUE(WriteFile(d + "/a", "11"));
    RemoveTree(d + "/b");
    mkdir((d + "/c").c_str(), 0755);
    const std::string diff = DiffListings(before, ListTree(d));
    // Entries are named relative to the listed root. Searching for a part of the text leaves room
    // for other lines, such as one for the root itself.
    EXPECT_NE(diff.find("changed a"), std::string::npos) << diff;
    EXPECT_NE(diff.find("removed b"), std::string::npos) << diff;
    EXPECT_NE(diff.find("created c"), std::string::npos) << diff;
    RemoveTree(d);
}

}  // namespace
}  // namespace e2e
