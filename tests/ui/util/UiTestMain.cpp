#include <QApplication>

#include <gtest/gtest.h>

// The main of every window test: one application object for the whole run, on the offscreen
// platform unless the caller chose another (a display for looking at the window).
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // ctest lists the tests of each program before it runs them; a list needs no window system.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
