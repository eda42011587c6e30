// The program folder, the current directory and the application icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <filesystem>

#include "resources/pictures.h"
#include "runtime/runtime.h"
#include "runtime/testing.h"

namespace rt::test {
namespace {

// Separators are dropped only at the end of the folder: the doubled one inside "/opt//contest"
// stays. A file directly under the root gives an empty string, the same as a path without any
// separator.
TEST(FolderOfFileTest, DropsTheFileNameAndTrailingSeparators) {
    struct Case {
        const char* path;
        const char* folder;
    };
    for (const Case c : {Case{"/opt/contest/contest-console", "/opt/contest"},
                         Case{"/contest-console", ""},
                         Case{"/opt//contest//contest-console", "/opt//contest"},
                         Case{"/opt/试题目录/contest-console", "/opt/试题目录"},
                         Case{"contest-console", ""},
                         Case{"", ""}}) {
        EXPECT_EQ(FolderOfFile(c.path), c.folder) << c.path;
    }
}

TEST(RunDirectoryTest, IsTheFolderOfTheTestProgramUnlessATestSetsOne) {
    // This link names the running binary, and resolving it gives the expected folder without
    // relying on how the test was started.
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    EXPECT_EQ(GetRunDirectory(), self.parent_path().string());
    testing::SetRunDirectory("/somewhere/else");
    EXPECT_EQ(GetRunDirectory(), "/somewhere/else");
    // The override outlives the test, so it has to be taken back before later tests ask for the
    // folder.
    testing::SetRunDirectory(std::nullopt);
    EXPECT_EQ(GetRunDirectory(), self.parent_path().string());
}

TEST(RunDirectoryTest, InitRuntimeMakesTheProgramFolderTheCurrentDirectory) {
    // The current directory belongs to the whole process; it is kept here and put back at the end.
    const QString before = QDir::currentPath();
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    testing::SetRunDirectory(folder.string());
    InitRuntime();
    // The system reports the current directory with links resolved, so the expected path is
    // resolved as well.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(folder));
    testing::SetRunDirectory(std::nullopt);
    QDir::setCurrent(before);
}

TEST(ApplicationIconTest, TheEmbeddedIconBecomesEveryWindowsIcon) {
    SetApplicationIcon(resources::app_ico);
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(256, 256).size(), QSize(256, 256));
    // Bytes that do not decode must leave the earlier icon in place, not clear it.
    SetApplicationIcon("not an icon");  // keeps the one it has
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

}  // namespace
}  // namespace rt::test
