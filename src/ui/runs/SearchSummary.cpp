/*
 * Builds the duplicate search's summary as one string; the search command shows it whole and
 * splits it at "\r\n" for the log.
 */
#include "ui/runs/SearchSummary.h"

#include "ui/runs/ProgressText.h"

std::string SearchSummaryText(std::int32_t groupCount, std::int32_t dupeCount, TDateTime elapsed,
                              std::int32_t markedCount)
{
    return "扫描文件完成:\r\n      找到相同图片 " + std::to_string(groupCount) + " 个，其它相似的" +
           std::to_string(dupeCount) + "个\r\n时间" + qv::FormatDuration(elapsed, qv::TimeForm::OneDigitMinutes) +
           ".\r\n" + std::to_string(markedCount) + " 删除有标记的文件。      ";
}
