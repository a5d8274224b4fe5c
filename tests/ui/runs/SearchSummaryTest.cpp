#include "ui/runs/SearchSummary.h"
#include "ui/runs/DurationText.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(kSummaryRule, "===================================================");
}

TEST(SearchSummary, DurationsShowTheTimeOfDayOnly)
{
    struct Case
    {
        double days;
        const char* minutesShort;
        const char* minutesLong;
    };
    const Case cases[] = {
        {65 * kSecond, "0:1:05", "0:01:05"},
        {25 * 3600 * kSecond, "1:0:00", "1:00:00"},
        {(10 * 3600 + 9 * 60 + 59) * kSecond, "10:9:59", "10:09:59"},
        {59.9996 * kSecond, "0:1:00", "0:01:00"},      // rounded to the millisecond first
        {59.9994 * kSecond, "0:0:59", "0:00:59"},      // then the seconds are cut
        {1.0 - 0.0001 * kSecond, "0:0:00", "0:00:00"}, // rounds to a whole day: midnight
        {-65 * kSecond, "0:1:05", "0:01:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(DurationText(c.days, false), c.minutesShort);
        EXPECT_EQ(DurationText(c.days, true), c.minutesLong);
    }
}

} // namespace
