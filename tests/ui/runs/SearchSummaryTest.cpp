/*
 * Pins the exact text built from two picture counts, a duration in days and a deletion count, down
 * to its CR LF breaks and trailing blanks.
 */
#include "ui/runs/SearchSummary.h"

#include <gtest/gtest.h>

namespace {

// Durations are passed in days, so one second is 1/86400.
constexpr double kSecond = 1.0 / 86400.0;

TEST(SearchSummary, FourLinesWithTheirBlanks)
{
    EXPECT_EQ(SearchSummaryText(3, 5, 65 * kSecond, 2), "扫描文件完成:\r\n"
                                                        "      找到相同图片 3 个，其它相似的5个\r\n"
                                                        "时间0:1:05.\r\n"
                                                        "2 删除有标记的文件。      ");
    EXPECT_EQ(SearchSummaryText(0, 0, 0, 0), "扫描文件完成:\r\n"
                                             "      找到相同图片 0 个，其它相似的0个\r\n"
                                             "时间0:0:00.\r\n"
                                             "0 删除有标记的文件。      ");
}

TEST(SearchSummary, TheTimeIsATimeOfDayWithShortMinutes)
{
    struct Case
    {
        double days;
        const char* line;
    };
    // Whole days drop out: 25 hours print as 1:0:00. Only the seconds are padded, and 59.9996 s
    // rounds to 60.000 s before it is split.
    const Case cases[] = {
        {25 * 3600 * kSecond, "时间1:0:00."},
        {(10 * 3600 + 9 * 60 + 59) * kSecond, "时间10:9:59."},
        {59.9996 * kSecond, "时间0:1:00."}, // to the millisecond, then the seconds are cut
        {59.9994 * kSecond, "时间0:0:59."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_NE(SearchSummaryText(1, 1, c.days, 0).find(std::string("\r\n") + c.line + "\r\n"), std::string::npos);
    }
}

} // namespace
