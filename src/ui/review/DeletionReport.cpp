#include "ui/review/DeletionReport.h"

namespace {

const char* Reason(qv::DeletionOutcome outcome)
{
    switch (outcome) {
    case qv::DeletionOutcome::Gone:
        return "文件已不存在";
    case qv::DeletionOutcome::Changed:
        return "分析后文件已被改变";
    case qv::DeletionOutcome::NotRegular:
        return "不是普通文件或位于链接之后";
    case qv::DeletionOutcome::Outside:
        return "不在数据库的文件夹内";
    case qv::DeletionOutcome::OtherMedium:
        return "位于另一个介质上";
    case qv::DeletionOutcome::Failed:
    case qv::DeletionOutcome::Deleted:
        break;
    }
    return "系统无法删除";
}

} // namespace

std::string LeftInPlaceText(const std::string& path, qv::DeletionOutcome outcome)
{
    return std::string(" - 未删除：") + path + "（" + Reason(outcome) + "）";
}
