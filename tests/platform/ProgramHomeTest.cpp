#include "platform/ProgramHome.h"

#include "util/ScopedEnv.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;
using qvtest::ScopedEnv;

TEST(ProgramHome, ChosenByTheEnvironment)
{
    const std::string working = fs::current_path().string();
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const std::string accountHome = account->pw_dir;
    struct Case
    {
        const char* quorvaneHome;
        const char* dataHome;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/q", "/data", "/home/u", "/srv/q/"},
        {"/srv/q/", "", "", "/srv/q/"},
        // A portable copy keeps its files in the folder it is started in.
        {".", "/data", "/home/u", working + "/"},
        {"files/../own", "", "/home/u", working + "/own/"},
        {"", "/data", "/home/u", "/data/quorvane/"},
        {"", "/data//x/", "/home/u", "/data/x/quorvane/"},
        // A relative data folder is invalid and passed over.
        {"", "data", "/home/u", "/home/u/.local/share/quorvane/"},
        {"", "", "/home/u", "/home/u/.local/share/quorvane/"},
        {"", "", "", accountHome + "/.local/share/quorvane/"},
        {"", "", "relative", accountHome + "/.local/share/quorvane/"},
    };
    for (const Case& c : cases) {
        const ScopedEnv own("QUORVANE_HOME", c.quorvaneHome);
        const ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(qv::ProgramHomeHostPath(), c.expected) << c.quorvaneHome << " | " << c.dataHome << " | " << c.home;
    }
}

TEST(ProgramHome, MadeWithItsParents)
{
    qvtest::TempDir dir;
    const std::string home = (dir.path() / "a/b/quorvane/").string();
    EXPECT_TRUE(qv::MakeProgramHome(home));
    EXPECT_TRUE(fs::is_directory(home));
    EXPECT_TRUE(qv::MakeProgramHome(home)); // already there
    EXPECT_TRUE(fs::is_empty(home));

    dir.write("file", "x");
    EXPECT_FALSE(qv::MakeProgramHome((dir.path() / "file/quorvane/").string()));
    EXPECT_FALSE(qv::MakeProgramHome((dir.path() / "file/").string()));
    EXPECT_FALSE(qv::MakeProgramHome(""));
}
