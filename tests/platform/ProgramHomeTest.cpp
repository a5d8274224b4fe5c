/*
 * Checks how the program's own data folder is chosen, created and tested for use. The choice
 * depends on environment variables, with the account's home from the password database as the last
 * resort. The creation and usability tests work in temporary folders and provoke real system
 * errors, then compare the reported text with strerror for the expected errno. An empty report
 * means the folder is usable. The cases that need other rights or a mount skip themselves when the
 * system does not grant them.
 */
#include "platform/ProgramHome.h"

#include "util/FullDisk.h"
#include "util/OrdinaryUser.h"
#include "util/ScopedEnv.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;
using qvtest::ScopedEnv;

TEST(ProgramHome, ChosenByTheEnvironment)
{
    const std::string working = fs::current_path().string();
    // The password entry lives in storage that a later lookup may overwrite, so its folder is
    // copied into accountHome before the tested code runs.
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const std::string accountHome = account->pw_dir;
    struct Case
    {
        const char* quorvaneHome;
        const char* dataHome;
        const char* home;
        // A std::string, because some rows are built at run time from the working folder or the
        // account's home.
        std::string expected;
    };
    // Rows go from the strongest source to the weakest: QUORVANE_HOME is taken as the folder
    // itself, while the data folder and the home folder get a subfolder added. For example
    // "/data//x/" is tidied and becomes "/data/x/quorvane/". Every result ends in a slash.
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
        // All three variables are set on each pass, so a value from the environment the tests were
        // started in cannot decide a row.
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
    // A regular file blocks the path both as a parent and as the last part.
    EXPECT_FALSE(qv::MakeProgramHome((dir.path() / "file/quorvane/").string()));
    EXPECT_FALSE(qv::MakeProgramHome((dir.path() / "file/").string()));
    EXPECT_FALSE(qv::MakeProgramHome(""));
}

// The folder is usable only when it can be made and written; otherwise the system says why.
TEST(ProgramHome, AFolderThatCannotBeMadeOrWrittenTellsTheSystemsReason)
{
    qvtest::TempDir dir;
    // Others need execute permission to pass through a folder. Without it the ordinary user below
    // would already fail here, before reaching the read-only folder.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const std::string made = (dir.path() / "home/.local/share/quorvane/").string();
    EXPECT_EQ(qv::ProgramHomeProblem(made), "");
    EXPECT_TRUE(fs::is_empty(made)); // the file it tried is gone

    dir.write("file", "x");
    EXPECT_EQ(qv::ProgramHomeProblem((dir.path() / "file/quorvane/").string()), std::strerror(ENOTDIR));
    EXPECT_EQ(qv::ProgramHomeProblem((dir.path() / "file/").string()), std::strerror(ENOTDIR));

    // A read-only ~/.local/share, with and without the program's folder in it.
    const fs::path share = dir.mkdir("ro/.local/share");
    // Made while share can still be written; afterwards no entry could be added by an ordinary
    // user.
    fs::create_directories(share / "existing");
    for (const fs::path& p : {dir.path() / "ro", dir.path() / "ro/.local", share})
        fs::permissions(p, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(share / "existing", fs::perms::all);
    fs::permissions(share,
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(share / "existing",
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    {
        // Lives only in this block, so the permissions below are changed back after the ordinary
        // user has ended.
        const qvtest::OrdinaryUser user;
        if (!user.Ready())
            GTEST_SKIP() << "cannot take an ordinary user's rights";
        EXPECT_EQ(qv::ProgramHomeProblem((share / "quorvane/").string()), std::strerror(EACCES));
        EXPECT_EQ(qv::ProgramHomeProblem((share / "existing/").string()), std::strerror(EACCES));
    }
    // Removing entries needs write permission on the folder holding them, so both folders get it
    // back.
    fs::permissions(share / "existing", fs::perms::owner_all);
    fs::permissions(share, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(share / "quorvane"));
}

// A full disk still takes an empty file: only writing bytes tells.
TEST(ProgramHome, AFullDiskTellsTheSystemsReason)
{
    qvtest::TempDir dir;
    qvtest::FullDisk disk(dir.path() / "full");
    if (!disk.Mounted())
        GTEST_SKIP() << "cannot mount a RAM file system (needs root)";
    const std::string home = (dir.path() / "full/quorvane/").string();
    // The folder is made beforehand, so the error that follows comes from writing into it.
    ASSERT_TRUE(qv::MakeProgramHome(home));
    EXPECT_EQ(qv::ProgramHomeProblem(home), std::strerror(ENOSPC));
    EXPECT_TRUE(fs::is_empty(home)); // the file it tried is gone
    // Only the free space changes between the two calls, which ties the first error to it.
    disk.MakeRoom();
    EXPECT_EQ(qv::ProgramHomeProblem(home), "");
}
