#include "ui/review/DeletionReport.h"

#include "platform/DriveTable.h"

#include "util/FakeDrive.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using O = qv::DeletionOutcome;

struct Line
{
    qv::DeletionResult result;
    const char* text;
};

qv::DeletionResult KeptAs(O outcome, const char* hostPath)
{
    qv::DeletionResult r(outcome);
    r.keptAs = hostPath;
    return r;
}

// Each reason as the log words it, the system's own after a refusal of the system's, and the
// place a file was left under when its own name was taken.
TEST(DeletionReport, EachFileLeftInPlaceIsOneLineWithItsReason)
{
    qv::FakeDriveTableScope drives({qvtest::Drive('C', "/srv/c", qv::DRIVE_FIXED)});
    const Line lines[] = {
        {O::Gone, " - 未删除：C:\\p\\a.jpg（文件已不存在）"},
        {O::Changed, " - 未删除：C:\\p\\a.jpg（文件在分析后已被修改）"},
        {O::NotRegular, " - 未删除：C:\\p\\a.jpg（不是普通文件，或路径中含有符号链接）"},
        {O::Outside, " - 未删除：C:\\p\\a.jpg（不在数据库的文件夹内）"},
        {O::OtherMedium, " - 未删除：C:\\p\\a.jpg（位于另一个介质上）"},
        {{O::Failed, EROFS}, " - 未删除：C:\\p\\a.jpg（系统无法删除：Read-only file system）"},
        {{O::Failed, EPERM}, " - 未删除：C:\\p\\a.jpg（系统无法删除：Operation not permitted）"},
        {{O::Failed, ENOSPC}, " - 未删除：C:\\p\\a.jpg（系统无法删除：No space left on device）"},
        {O::Failed, " - 未删除：C:\\p\\a.jpg（系统无法删除）"},
        {KeptAs(O::Changed, "/srv/c/p/a (未删除).jpg"),
         " - 未删除：C:\\p\\a.jpg（文件在分析后已被修改），原名已被占用，文件保留为：C:\\p\\a (未删除).jpg"},
    };
    for (const Line& line : lines)
        EXPECT_EQ(LeftInPlaceText("C:\\p\\a.jpg", line.result), line.text);
    EXPECT_EQ(PutBackBesideText("/srv/c/p/b (未删除).jpg"),
              " - 中断的删除留下的文件，原名已被占用，现保留为：C:\\p\\b (未删除).jpg");
}

} // namespace
