/*
 * Checks the about box through its texts, its places, its credits and its ways of closing, and
 * then the filter that decides which addresses reach the desktop. The fixture puts scripted
 * services in place before it builds the box, so a click on the address is recorded in a list that
 * the test can read. The credits run in the same panel that holds the box's controls: starting
 * them hides the visible ones, and stopping them must bring back those and no others.
 */
#include "ui/about/TAboutDlg.h"

#include "support/gWorldGlobal.h"
#include "ui/about/AboutTexts.h"
#include "ui/about/ClickLabel.h"
#include "ui/about/ShellOpenDocument.h"
#include "ui/about/TSecretPanel.h"
#include "ui/util/ScriptedUiServices.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the global namespace,
// where QString lives, and not in the unnamed one below.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

struct ApplicationValues
{
    ApplicationValues()
    {
        gWorldGlobal::ProductName = "Quorvane";
        gWorldGlobal::ProductVersion = "1.2";
        gWorldGlobal::FileVersion = "1.2.0.5";
        gWorldGlobal::Website = "https://quorvane.example.org/";
    }
};

// The order of construction matters: the base class sets the application values first, then the
// members follow as declared, so the services are installed before the box is built. The box has
// its texts from construction on, so values set in a test body would come too late for them.
class AboutBox : public ::testing::Test, private ApplicationValues
{
  protected:
    qvtest::ScriptedUiServices ui;
    qv::UiServicesScope services{ui};
    TAboutDlg box;
};

// Searches the panel at every depth. isHidden() tells the control's own state, not whether its
// parents are on the screen. The callers compare the lists whole, so both the controls and their
// order must match.
std::vector<QWidget*> VisiblePanelControls(const TAboutDlg& box)
{
    std::vector<QWidget*> visible;
    for (QWidget* child : box.SecretPanel->findChildren<QWidget*>())
        if (!child->isHidden())
            visible.push_back(child);
    return visible;
}

} // namespace

TEST_F(AboutBox, ShowsTheApplicationValuesInTheirFormatsAndPlaces)
{
    EXPECT_EQ(box.windowTitle(), QStringLiteral("关于  Quorvane"));
    EXPECT_EQ(box.lprogramname->text(), QStringLiteral("Quorvane"));
    EXPECT_EQ(box.lprogramversion->text(), QStringLiteral("版本 1.2   "));
    EXPECT_EQ(box.lFileVersion->text(), QStringLiteral("贝它版本 1.2.0.5   "));
    EXPECT_EQ(box.lurl->text(), QStringLiteral("https://quorvane.example.org/"));
    // Kernel version and memory differ from machine to machine, so the expected texts are built
    // from the same sources as the box's.
    EXPECT_EQ(box.WinVer->text(), AboutTexts::WindowsVersion(qv::RunningKernelVersion()));
    EXPECT_EQ(box.FreeMem->text(), AboutTexts::PhysicalMemory(qv::TotalPhysicalMemory(), QLocale()));
    EXPECT_EQ(box.size(), QSize(337, 146));
    EXPECT_EQ(box.SecretPanel->geometry(), QRect(54, 4, 279, 101));
    EXPECT_EQ(box.lurl->pos(), QPoint(0, 65));
    EXPECT_EQ(box.Button1->geometry(), QRect(214, 2, 63, 24));
    EXPECT_EQ(box.Button1->parentWidget(), box.SecretPanel);
    // The picture text is the fifth of six lines; the others are empty.
    EXPECT_EQ(box.SecretPanel->Lines(),
              QStringList({"", "", "", "", QString::fromUtf8(gWorldGlobal::AboutPictureText), ""}));
    EXPECT_FALSE(box.SecretPanel->Active());
}

TEST_F(AboutBox, CreditsHideAndGiveBackExactlyTheControlsTheyHid)
{
    box.show();
    box.ldate->hide(); // hidden before the credits start: must stay hidden after them
    const std::vector<QWidget*> before = VisiblePanelControls(box);
    ASSERT_EQ(before.size(), 6u);

    box.SecretPanelClick(); // stopped: a click on the panel does nothing
    EXPECT_FALSE(box.SecretPanel->Active());
    EXPECT_EQ(VisiblePanelControls(box), before);

    // The image works as a switch: this click starts the credits and the next one stops them.
    QTest::mouseClick(box.Image1, Qt::LeftButton);
    ASSERT_TRUE(box.SecretPanel->Active());
    EXPECT_TRUE(VisiblePanelControls(box).empty());
    const int start = box.SecretPanel->ScrollPosition();
    // The position falls as the text moves. qWaitFor keeps the event loop running, without which a
    // timer could not move it, and gives up after two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.SecretPanel->ScrollPosition() < start - 1; }, 2000));

    QTest::keyClick(&box, Qt::Key_Escape); // the box cannot be closed while the credits run
    EXPECT_TRUE(box.isVisible());

    QTest::mouseClick(box.Image1, Qt::LeftButton);
    EXPECT_FALSE(box.SecretPanel->Active());
    EXPECT_EQ(VisiblePanelControls(box), before);
    EXPECT_TRUE(box.ldate->isHidden());

    // A third start shows that the credits can run again after being stopped, this time to be
    // ended by a click on the panel.
    box.Image1Click();
    ASSERT_TRUE(box.SecretPanel->Active());
    QTest::mouseClick(box.SecretPanel, Qt::LeftButton); // running: a click on the panel stops them
    EXPECT_FALSE(box.SecretPanel->Active());
    EXPECT_EQ(VisiblePanelControls(box), before);
}

TEST_F(AboutBox, OkAndEscapeCloseWithOk)
{
    box.show();
    QTest::mouseClick(box.Button1, Qt::LeftButton);
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());

    box.show();
    // The first closing left Accepted behind. Overwriting it makes the last check prove that
    // Escape sets Accepted itself, where a plain QDialog would give Rejected.
    box.setResult(-1);
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST_F(AboutBox, AClickOnTheAddressOpensIt)
{
    box.show();
    QTest::mouseClick(box.lurl, Qt::LeftButton);
    EXPECT_EQ(ui.urls, std::vector<std::string>{"https://quorvane.example.org/"});
}

TEST(ShellOpenDocument, OnlyHttpAndHttpsAddressesReachTheDesktop)
{
    qvtest::ScriptedUiServices ui;
    qv::UiServicesScope services(ui);
    EXPECT_TRUE(ShellOpenDocument("https://quorvane.example.org/a?b=1"));
    EXPECT_FALSE(ShellOpenDocument("file:///usr/bin/xterm"));
    EXPECT_FALSE(ShellOpenDocument("xterm -e sh"));
    // From here the scripted desktop reports failure. The address still reaches it, so it is in
    // the list below, but the call returns false.
    ui.urlOpens = false;
    EXPECT_FALSE(ShellOpenDocument("http://example.org/"));
    EXPECT_EQ(ui.urls, (std::vector<std::string>{"https://quorvane.example.org/a?b=1", "http://example.org/"}));

    EXPECT_EQ(OpenableWebAddress("https://quorvane.example.org/"), QUrl("https://quorvane.example.org/"));
    // The scheme is matched without regard to case, and QUrl writes it in lower case.
    EXPECT_EQ(OpenableWebAddress("HTTP://example.org/a?b=c"), QUrl("http://example.org/a?b=c"));
    for (const char* refused :
         {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "C:\\quorvane\\x.exe", "ftp://example.org/",
          "http://", "https:///path", "", "example.org", "mailto:a@example.org", "http://exa mple.org/"})
        EXPECT_TRUE(OpenableWebAddress(refused).isEmpty()) << refused;
}
