#include <QApplication>

#include <gtest/gtest.h>

// The main of every window test: one application object for the whole run, on the offscreen
// platform unless the caller chose another (a display for looking at the window).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
