/*
 * Checks the functions that build the about box's texts: fixed wording with exact blanks around a
 * value, the memory size in kilobytes and the date of the program file. Memory and date take their
 * locale as an argument, so the expected strings do not depend on the machine's own settings.
 */
#include "ui/about/AboutTexts.h"

#include "platform/DateTime.h"

#include <gtest/gtest.h>

namespace {

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

const QLocale English(QLocale::English, QLocale::UnitedStates);

} // namespace

TEST(AboutTexts, FormatsKeepTheirBlanks)
{
    // The blanks are part of the texts: two after the caption's first word, three after a version.
    EXPECT_EQ(Utf8(AboutTexts::Caption("Quorvane")), "关于  Quorvane");
    EXPECT_EQ(Utf8(AboutTexts::ProductVersion("1.2")), "版本 1.2   ");
    EXPECT_EQ(Utf8(AboutTexts::FileVersion("1.0.0.7")), "贝它版本 1.0.0.7   ");
    EXPECT_EQ(Utf8(AboutTexts::Copyright("The Quorvane developers")), "版权所有 ©The Quorvane developers");
    EXPECT_EQ(Utf8(AboutTexts::WindowsVersion({6, 1})), "Windows:  6.1");
    EXPECT_EQ(Utf8(AboutTexts::WindowsVersion({5, 15})), "Windows:  5.15");
}

TEST(AboutTexts, MemoryInKilobytesWithSeparatorsAndAtMostTwoDecimals)
{
    struct Case
    {
        std::uint64_t bytes;
        const char* number;
    };
    // Bytes are divided by 1024 and trailing zeros are dropped: 1000 / 1024 = 0.9766 gives 0.98,
    // and a half gives .5, not .50. The largest 64-bit count lies 1/1024 below a whole kilobyte
    // and rounds up to it.
    const Case cases[] = {
        {523712ull * 1024, "523,712"},
        {523712ull * 1024 + 512, "523,712.5"},
        {523712ull * 1024 + 256, "523,712.25"},
        {523712ull * 1024 + 1, "523,712"},    // 0.001 K rounds away
        {523712ull * 1024 + 1023, "523,713"}, // 0.999 K rounds up into the next kilobyte
        {0, "0"},
        {1000, "0.98"},
        {2ull << 30, "2,097,152"}, // 2 GB: past the old 32-bit count
        {4ull << 30, "4,194,304"},
        {64ull << 40, "68,719,476,736"},
        {~0ull, "18,014,398,509,481,984"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(AboutTexts::PhysicalMemory(c.bytes, English)),
                  std::string("物理内存是:  ") + c.number + " K     ")
            << c.bytes;

    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(Utf8(AboutTexts::PhysicalMemory(523712ull * 1024 + 512, german)), "物理内存是:  523.712,5 K     ");
}

TEST(AboutTexts, FileDateInTheLongFormsOfTheLocaleWithoutATimeZone)
{
    EXPECT_EQ(Utf8(AboutTexts::FileDate(qv::EncodeDateTime(2024, 3, 5, 14, 7, 9), English)),
              "文件日期 : Tuesday, March 5, 2024 2:07:09 PM");
    // Day 0 is a date like others and is written out, not left blank.
    EXPECT_EQ(Utf8(AboutTexts::FileDate(0, English)), "文件日期 : Saturday, December 30, 1899 12:00:00 AM");

    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QString text = AboutTexts::FileDate(qv::EncodeDateTime(2024, 3, 5, 14, 7, 9), chinese);
    // Just the date and the time are looked for, so the wording around them may vary with Qt's
    // locale data.
    EXPECT_TRUE(text.contains(QStringLiteral("2024年3月5日"))) << Utf8(text);
    EXPECT_TRUE(text.contains(QStringLiteral("14:07:09"))) << Utf8(text);
}
