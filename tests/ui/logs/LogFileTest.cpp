/*
 * Checks the default extension on plain strings, then the written log byte by byte on a temporary
 * drive, including a write that must fail without touching the old file.
 */
#include "ui/logs/LogFile.h"

#include "platform/StreamErrors.h"
#include "util/FileBytes.h"
#include "util/OrdinaryUser.h"
#include "util/TempDriveC.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using qvtest::ReadFileBytes;
using qvtest::TempDriveC;

TEST(LogFile, DefaultExtensionOnlyForANameWithoutOne)
{
    // Both kinds of slash end a folder name. An existing extension is kept whatever it is, and a
    // path ending in a slash has no name to extend.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/log", "/home/u/log.txt"},
        {"/home/u/log.txt", "/home/u/log.txt"},
        {"/home/u/log.old", "/home/u/log.old"},
        {"/home/u.v/log", "/home/u.v/log.txt"}, // a full stop in a folder is no extension
        {"C:\\a.b\\log", "C:\\a.b\\log.txt"},
        {"/home/u/", "/home/u/"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(WithDefaultExtension(given, "txt"), QString(expected)) << given;
}

TEST(LogFile, LinesInUtf8EachEndedByCrLfReplacingTheOldFile)
{
    TempDriveC c;
    // Longer than the new log, so a file that was overwritten but not cut short would show its old
    // tail.
    c.write("log.txt", "an old and much longer log that must vanish entirely\r\n");
    WriteLogFile(TempDriveC::Drive("log.txt"), {QStringLiteral("2026-12-17 10:00:00 - 开始分析"), QString(), "end"});
    EXPECT_EQ(ReadFileBytes(c.path() / "log.txt"), "2026-12-17 10:00:00 - 开始分析\r\n\r\nend\r\n");

    WriteLogFile(TempDriveC::Drive("empty.txt"), {});
    EXPECT_TRUE(std::filesystem::exists(c.path() / "empty.txt"));
    EXPECT_EQ(ReadFileBytes(c.path() / "empty.txt"), "");
}

TEST(LogFile, AFolderThatCannotBeWrittenGivesTheCreateErrorAndKeepsTheOldFile)
{
    TempDriveC c;
    const auto old = c.write("logs/log.txt", "old\r\n");
    ASSERT_EQ(chmod(c.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((c.path() / "logs").c_str(), 0555), 0);
    {
        // Root ignores permission bits, so the write would succeed under it. Without an ordinary
        // user's rights the test is skipped, not failed.
        qvtest::OrdinaryUser user;
        if (!user.Ready())
            GTEST_SKIP() << "cannot take the rights of an ordinary user";
        try {
            WriteLogFile(TempDriveC::Drive("logs\\log.txt"), {"new"});
            ADD_FAILURE() << "written";
        } catch (const qv::EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()), "无法创建文件 " + TempDriveC::Drive("logs\\log.txt"));
        }
    }
    EXPECT_EQ(ReadFileBytes(old), "old\r\n");
    // One entry means that the failed write left no extra file beside the old log.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c.path() / "logs"), {}), 1);
}
