/*
 * Checks text comparison that folds ASCII letters only, and dates expressed as day numbers counted
 * from 30 December 1899.
 */
#include "platform/AsciiText.h"
#include "platform/DateTime.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(AsciiText, FoldsOnlyAsciiLetters)
{
    EXPECT_TRUE(SameTextAscii("photo.jpg", "PHOTO.JPG"));
    EXPECT_FALSE(SameTextAscii("photo.jpg", "photo.jp"));
    // Accented and multi-byte letters match only byte for byte.
    EXPECT_FALSE(SameTextAscii("\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"));
    EXPECT_TRUE(SameTextAscii("\xE5\x9B\xBE.JPG", "\xE5\x9B\xBE.jpg"));
    EXPECT_EQ(AsciiLowerCase("C:\\Apps\\Tool.EXE"), "c:\\apps\\tool.exe");
    // By raw bytes B would come before a.
    EXPECT_LT(CompareTextAscii("a.jpg", "B.jpg"), 0);
    EXPECT_EQ(CompareTextAscii("A.JPG", "a.jpg"), 0);
    EXPECT_LT(CompareTextAscii("a", "ab"), 0);
}

TEST(DateTime, EncodesDelphiDates)
{
    EXPECT_EQ(DaysSinceEpoch1899(1899, 12, 30), 0);
    EXPECT_EQ(DaysSinceEpoch1899(1970, 1, 1), 25569);
    EXPECT_EQ(DaysSinceEpoch1899(2000, 1, 1), 36526);
    EXPECT_DOUBLE_EQ(EncodeDateTime(2000, 1, 1, 12, 0, 0), 36526.5);
    // The time is subtracted for negative days: day -1 at 06:00 is -1.25, not -0.75.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0), -1.25);
}
