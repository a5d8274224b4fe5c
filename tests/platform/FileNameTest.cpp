/*
 * Checks the functions that cut a backslash path into drive, folder, name and extension, and the
 * one that swaps the extension. The tests run tables of literal paths and touch no disk, so a new
 * case is one more row, and a mismatch prints its path.
 */
#include "platform/FileName.h"

#include <gtest/gtest.h>

using namespace qv;

// A share counts as a drive: server and share together, without the backslash that follows. A
// letter keeps its case.
TEST(FileName, DrivePart)
{
    const struct
    {
        const char* path;
        const char* drive;
    } cases[] = {
        {"C:\\Photos\\a.jpg", "C:"},
        {"c:", "c:"},
        {"C:a.jpg", "C:"},
        {"\\\\server\\share\\x\\a.jpg", "\\\\server\\share"},
        {"\\\\server\\share\\", "\\\\server\\share"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"\\\\server\\", "\\\\server"},
        {"\\\\server", "\\\\server"},
        {"\\\\", "\\\\"},
        {"\\Photos\\a.jpg", ""},
        {"a.jpg", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractFileDrive(c.path), c.drive) << c.path;
}

// In each row folder and name joined give the path back.
TEST(FileName, NamePathAndExtension)
{
    const struct
    {
        const char* path;
        const char* name;
        const char* folder;
        const char* ext;
    } cases[] = {
        {"C:\\Photos\\a.b.jpg", "a.b.jpg", "C:\\Photos\\", ".jpg"},
        {"C:a.jpg", "a.jpg", "C:", ".jpg"},
        {"C:\\my.folder\\readme", "readme", "C:\\my.folder\\", ""},
        {"C:\\x\\name.", "name.", "C:\\x\\", "."},
        {"C:\\x\\", "", "C:\\x\\", ""},
        {"photo.JPEG", "photo.JPEG", "", ".JPEG"},
        {"\\\\srv\\share\\.profile", ".profile", "\\\\srv\\share\\", ".profile"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(ChangeFileExt("C:\\apps\\quorvane.exe", ".ini"), "C:\\apps\\quorvane.ini");
    // The only dot is in the folder, so the new extension is appended.
    EXPECT_EQ(ChangeFileExt("C:\\a.b\\quorvane", ".ini"), "C:\\a.b\\quorvane.ini");
}
