/*
 * Checks the program-wide values that gWorldGlobal works out from a program path, an optional home
 * folder and the program file itself. The tests share these global values, so each one runs an
 * initializer before it reads them. Names come from the text of the path alone, while product
 * strings, versions and the file date come from a version block in the file and fall back to
 * defaults without one. Two tests write a program file to a temporary drive C, so that a path such
 * as C:\tool leads to it.
 */
#include "support/gWorldGlobal.h"
#include "platform/AsciiText.h"
#include "platform/FileName.h"
#include "platform/HostPath.h"
#include "platform/ProgramFile.h"
#include "support/BuildSettings.h"
#include "util/ScopedEnv.h"
#include "util/TempDir.h"
#include "util/TempDriveC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// VersionDate stays 0.0 without a version block, even when the program file exists and has a
// modification time.
void ExpectDefaults()
{
    EXPECT_EQ(gWorldGlobal::ProductName, "Brelland");
    EXPECT_EQ(gWorldGlobal::ProductVersion, "v 1.0");
    EXPECT_EQ(gWorldGlobal::FileVersion, "1.0.0.0");
    EXPECT_EQ(gWorldGlobal::Website, qv::kDefaultWebsite);
    EXPECT_EQ(gWorldGlobal::VersionDate, 0.0);
}

} // namespace

TEST(gWorldGlobal, NamesFromTheProgramPath)
{
    struct Case
    {
        const char* program;
        const char* exeDir;
        const char* appName;
        const char* iniPath;
    };
    // Lower-casing touches ASCII letters alone: D: becomes d:, but Ünï keeps its Ü. The name stops
    // at the first dot in these rows, so a.exe.b.exe gives a and not a.exe.b.
    const Case cases[] = {
        {"C:\\Apps\\Tool.EXE", "c:\\apps\\", "tool", "c:\\apps\\tool.ini"},
        {"C:\\Apps\\a.exe.b.exe", "c:\\apps\\", "a", "c:\\apps\\a.ini"},
        // A Linux program file has no extension: its whole name is the program name.
        {"C:\\usr\\Bin\\Quorvane", "c:\\usr\\bin\\", "quorvane", "c:\\usr\\bin\\quorvane.ini"},
        {"D:Ünï\\X.Y", "d:Ünï\\", "x", "d:Ünï\\x.ini"},
    };
    for (const Case& c : cases) {
        gWorldGlobal::Initialize(c.program);
        EXPECT_EQ(gWorldGlobal::ExeDir, c.exeDir) << c.program;
        EXPECT_EQ(gWorldGlobal::AppName, c.appName) << c.program;
        EXPECT_EQ(gWorldGlobal::HomeDir, c.exeDir) << c.program; // no home of its own: beside itself
        EXPECT_EQ(gWorldGlobal::IniPath, c.iniPath) << c.program;
        ExpectDefaults();
    }
}

TEST(gWorldGlobal, FilesInTheHomeFolderWhichKeepsItsCase)
{
    // With or without the closing backslash, the home folder comes out with exactly one.
    for (const char* home : {"C:\\Users\\Me\\Data", "C:\\Users\\Me\\Data\\"}) {
        gWorldGlobal::Initialize("C:\\Opt\\Bin\\Quorvane", home);
        EXPECT_EQ(gWorldGlobal::ExeDir, "c:\\opt\\bin\\");
        EXPECT_EQ(gWorldGlobal::HomeDir, "C:\\Users\\Me\\Data\\");
        EXPECT_EQ(gWorldGlobal::IniPath, "C:\\Users\\Me\\Data\\quorvane.ini");
    }
}

TEST(gWorldGlobal, ProgramFileWithoutVersionBlockKeepsDefaults)
{
    {
        // The inner block ends the temporary drive before the running program's own path is worked
        // out.
        qvtest::TempDriveC dir;
        dir.write("tool", "not a program");
        gWorldGlobal::Initialize("C:\\tool");
        ExpectDefaults();
    }
    // A real program file without the block: this test itself.
    gWorldGlobal::Initialize(qv::ToDrivePath(qv::RunningProgramHostPath()).value());
    // This is the test executable's name in lower case, so renaming that program breaks this check
    // and those in the last test.
    EXPECT_EQ(gWorldGlobal::AppName, "gworldglobaltest");
    ExpectDefaults();
    EXPECT_EQ(std::string(gWorldGlobal::AboutPictureText), "图在这里!!!     ");
}

TEST(gWorldGlobal, ProgramFileWithVersionBlock)
{
    struct stat st = {};
    // The modification time read here is the source of the date expected below; a missing fixture
    // stops the test at once.
    ASSERT_EQ(stat(QV_VERSION_FIXTURE, &st), 0);
    gWorldGlobal::Initialize(qv::ToDrivePath(QV_VERSION_FIXTURE).value());
    EXPECT_EQ(gWorldGlobal::AppName, "qv_version_fixture");
    EXPECT_EQ(gWorldGlobal::ProductName, QV_EXPECTED_PRODUCT);
    EXPECT_EQ(gWorldGlobal::ProductVersion, QV_EXPECTED_PRODUCT_VERSION);
    EXPECT_EQ(gWorldGlobal::FileVersion, QV_EXPECTED_FILE_VERSION);
    EXPECT_EQ(gWorldGlobal::Website, QV_EXPECTED_WEBSITE);
    EXPECT_FALSE(gWorldGlobal::LegalCopyright.empty());
    // The file date: days since 1899-12-30 of the local modification time.
    std::tm tm{};
    // struct tm counts years from 1900 and months from 0, hence the two additions.
    localtime_r(&st.st_mtime, &tm);
    const double expected =
        qv::EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    EXPECT_DOUBLE_EQ(gWorldGlobal::VersionDate, expected);
    // Day 45000 falls in March 2023. A count from 1970 would be near 20000, so this bound catches
    // a wrong starting day even if the encoder shared its mistake.
    EXPECT_GT(gWorldGlobal::VersionDate, 45000.0);
}

TEST(gWorldGlobal, EmptyProductVersionGivesTheFixedNumbers)
{
    // The fixture with its "ProductVersion" key renamed: the string is absent from the block.
    std::ifstream in(QV_VERSION_FIXTURE, std::ios::binary);
    // The extra parentheses keep this line from being read as a function declaration.
    std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t block = program.find("QVVERSION1");
    ASSERT_NE(block, std::string::npos);
    // The length is given because the text begins with a zero byte: 1 + 14 letters + 1 = 16.
    // Searching from the block's marker skips equal bytes earlier in the program.
    const std::string key("\0ProductVersion\0", 16);
    const std::size_t at = program.find(key, block);
    ASSERT_NE(at, std::string::npos);
    // One byte changes in place, past the leading zero, so no offset in the file moves.
    program[at + 1] = 'p';
    qvtest::TempDriveC dir;
    dir.write("tool", program);

    gWorldGlobal::Initialize("C:\\tool");
    EXPECT_EQ(gWorldGlobal::ProductName, QV_EXPECTED_PRODUCT);
    // The fallback here is the block's fixed number, not the default "v 1.0", which is for a file
    // with no block.
    EXPECT_EQ(gWorldGlobal::ProductVersion, QV_EXPECTED_FIXED_VERSION);
    EXPECT_EQ(gWorldGlobal::FileVersion, QV_EXPECTED_FILE_VERSION);
}

TEST(gWorldGlobal, RunningProgramGivesItsDrivePathAndItsHomeFolder)
{
    qvtest::TempDir home;
    // The variable must be set before the initializer runs, since the home folder is taken from
    // it.
    const qvtest::ScopedEnv own("QUORVANE_HOME", home.str());
    gWorldGlobal::InitializeForRunningProgram();
    const std::string program = qv::ToDrivePath(qv::RunningProgramHostPath()).value();
    EXPECT_EQ(gWorldGlobal::ExeDir, qv::AsciiLowerCase(qv::ExtractFilePath(program)));
    EXPECT_EQ(gWorldGlobal::ExeDir.back(), '\\');
    EXPECT_EQ(gWorldGlobal::AppName, "gworldglobaltest");
    const std::string homeDir = qv::ToDrivePath(home.str()).value() + "\\";
    EXPECT_EQ(gWorldGlobal::HomeDir, homeDir);
    EXPECT_EQ(gWorldGlobal::IniPath, homeDir + "gworldglobaltest.ini");
}
