/*
 * Words a deletion's outcome as Chinese log text: a fixed reason for the outcome, the system's
 * error text only for a failure that carries an error number, and the file's present name in drive
 * form where it has one.
 */
#include "ui/review/DeletionReport.h"

#include "platform/HostPath.h"

#include <cstring>

namespace {

const char* Reason(qv::DeletionOutcome outcome)
{
    switch (outcome) {
    case qv::DeletionOutcome::Gone:
        return "文件已不存在";
    case qv::DeletionOutcome::Changed:
        return "文件在分析后已被修改";
    case qv::DeletionOutcome::NotRegular:
        return "不是普通文件，或路径中含有符号链接";
    case qv::DeletionOutcome::Outside:
        return "不在数据库的文件夹内";
    case qv::DeletionOutcome::OtherMedium:
        return "位于另一个介质上";
    // Both end at the general text below, so the caller has a reason to print for them too.
    case qv::DeletionOutcome::Failed:
    case qv::DeletionOutcome::Deleted:
        break;
    }
    return "系统无法删除";
}

} // namespace

std::string LeftInPlaceText(const std::string& path, const qv::DeletionResult& result)
{
    std::string text = std::string(" - 未删除：") + path + "（" + Reason(result.outcome);
    if (result.outcome == qv::DeletionOutcome::Failed && result.error != 0) {
        char buffer[256];
        // The returned pointer is what gets appended, since strerror_r may hand back a fixed
        // string and leave buffer untouched.
        text += std::string("：") + strerror_r(result.error, buffer, sizeof buffer);
    }
    text += "）";
    if (!result.keptAs.empty())
        text += "，原名已被占用，文件保留为：" + qv::ToDrivePath(result.keptAs).value_or(result.keptAs);
    return text;
}

std::string PutBackBesideText(const std::string& hostPath)
{
    return " - 中断的删除留下的文件，原名已被占用，现保留为：" + qv::ToDrivePath(hostPath).value_or(hostPath);
}
