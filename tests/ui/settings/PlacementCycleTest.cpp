#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "platform/IniFile.h"
#include "ui/util/WindowFixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QTest>

#include <string>

namespace {

using PlacementCycleTest = qvtest::WindowFixture;

// Starts and closes the program five times over one settings file, as a user would: the window
// opens where and as large as it was, and the databases panel keeps its width, whether the
// window is maximised or not and whether the databases page was shown or not.
TEST_F(PlacementCycleTest, PlaceSizeAndPanelWidthComeBackOverFiveStarts)
{
    struct CycleCase
    {
        const char* name;
        bool maximised;
        bool withDatabase; // the duplicate page opens first and the databases page never shows
    };
    for (const CycleCase& c : {CycleCase{"normal, databases page", false, false},
                               CycleCase{"normal, databases page never shown", false, true},
                               CycleCase{"maximised, databases page", true, false},
                               CycleCase{"maximised, databases page never shown", true, true}}) {
        SCOPED_TRACE(c.name);
        {
            TTWCatalogManager m;
            if (c.withDatabase) {
                TTWCatalog* db = m.AddCatalog();
                db->Name = "pics";
                db->FileName = ProgramFolder() + "pics.qdb";
            }
            m.SaveToFile(ProgramFolder() + "default.twc");
        }
        WriteProgramFile("quorvane.ini", std::string("[TfMain]\r\nShowCmd=") + (c.maximised ? "3" : "1") +
                                             "\r\nNormPos=40,30,740,530\r\npDatabases_Width=300\r\n");
        for (int start = 1; start <= 5; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            TfMain& w = Open();
            // A maximised window opens at its normal place first, maximised once framed.
            if (c.maximised) {
                EXPECT_TRUE(QTest::qWaitFor([&w] { return w.isMaximized(); }));
            }
            EXPECT_EQ(w.isMaximized(), c.maximised);
            if (!c.maximised) {
                EXPECT_EQ(w.frameGeometry(), QRect(40, 30, 700, 500));
            }
            QSplitter* splitter = w.Databases().Widgets().Splitter1;
            if (splitter->isVisible()) {
                EXPECT_EQ(splitter->sizes().value(0), 300);
            }
            ASSERT_TRUE(Close());
            Destroy();
            const qv::IniFile ini(ProgramFolder() + "quorvane.ini");
            EXPECT_EQ(ini.ReadString("TfMain", "NormPos", ""), "40,30,740,530");
            EXPECT_EQ(ini.ReadString("TfMain", "ShowCmd", ""), c.maximised ? "3" : "1");
            EXPECT_EQ(ini.ReadString("TfMain", "pDatabases_Width", ""), "300");
        }
    }
}

// Six starts, closed maximised and normal in turn: a maximised window comes back maximised, and
// made normal it has exactly the stored rectangle, which every close keeps.
TEST_F(PlacementCycleTest, ClosedMaximisedAndNormalInTurnTheNormalRectangleHolds)
{
    const QRect stored(40, 30, 700, 500);
    WriteProgramFile("quorvane.ini", "[TfMain]\r\nShowCmd=1\r\nNormPos=40,30,740,530\r\n");
    for (int start = 1; start <= 6; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        TfMain& w = Open();
        const bool closeMaximised = start % 2 == 1;
        if (closeMaximised) {
            EXPECT_FALSE(w.isMaximized());
            EXPECT_EQ(w.frameGeometry(), stored);
            w.showMaximized();
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&w] { return w.isMaximized(); }));
            w.showNormal();
        }
        QApplication::processEvents();
        if (!closeMaximised) {
            EXPECT_EQ(w.frameGeometry(), stored);
        }
        ASSERT_TRUE(Close());
        Destroy();
        const qv::IniFile ini(ProgramFolder() + "quorvane.ini");
        EXPECT_EQ(ini.ReadString("TfMain", "ShowCmd", ""), closeMaximised ? "3" : "1");
        EXPECT_EQ(ini.ReadString("TfMain", "NormPos", ""), "40,30,740,530");
    }
}

// A rectangle larger than the screen, or one whose width overflows 32 bits, opens a window that
// fits the screen it meets, and the next start finds that rectangle.
TEST_F(PlacementCycleTest, OversizedAndOverflowingRectanglesOpenAWindowThatFits)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (const char* norm :
         {"0,0,60000,60000", "-2147483648,0,2147483647,600", "-100,-50,2147483647,2147483647", "500,300,1100,800"}) {
        SCOPED_TRACE(norm);
        WriteProgramFile("quorvane.ini", std::string("[TfMain]\r\nNormPos=") + norm + "\r\n");
        TfMain& w = Open();
        EXPECT_TRUE(available.contains(w.frameGeometry()))
            << w.frameGeometry().x() << "," << w.frameGeometry().y() << " " << w.frameGeometry().width() << "x"
            << w.frameGeometry().height();
        const QRect opened = w.frameGeometry();
        ASSERT_TRUE(Close());
        Destroy();
        const qv::IniFile ini(ProgramFolder() + "quorvane.ini");
        const std::string expected = std::to_string(opened.left()) + "," + std::to_string(opened.top()) + "," +
                                     std::to_string(opened.left() + opened.width()) + "," +
                                     std::to_string(opened.top() + opened.height());
        EXPECT_EQ(ini.ReadString("TfMain", "NormPos", ""), expected);
    }
}

} // namespace
