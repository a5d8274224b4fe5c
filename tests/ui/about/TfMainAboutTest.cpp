/*
 * Runs the about command in the main window and works with the box while it is open. The command
 * returns only once the box has closed, so the fixture queues the test's steps beforehand and ends
 * them with a click on OK. The tests show that the configured address is opened on a click, and
 * that one which is no web address is dropped without an error.
 */
#include "ui/util/WindowFixture.h"

#include "support/gWorldGlobal.h"
#include "ui/about/ClickLabel.h"
#include "ui/about/ShellOpenDocument.h"
#include "ui/about/TAboutDlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using qvtest::WindowFixture;

class AboutCommand : public WindowFixture
{
  protected:
    AboutCommand() : m_savedWebsite(gWorldGlobal::Website), m_savedVersion(gWorldGlobal::ProductVersion) {}
    // The values are global, so they are put back even when a test fails.
    ~AboutCommand() override
    {
        gWorldGlobal::Website = m_savedWebsite;
        gWorldGlobal::ProductVersion = m_savedVersion;
    }

    // Runs the about command; while the box is up, does what the test says, then closes it with OK.
    void WithAboutBox(const std::function<void(TAboutDlg&)>& whileShown)
    {
        bool seen = false;
        // Queued before the trigger, this runs inside the box's own event loop. A failed ASSERT
        // leaves just the lambda, so "seen" tells the outer function that the box really appeared.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<TAboutDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            whileShown(*box);
            QTest::mouseClick(box->Button1, Qt::LeftButton);
        });
        Trigger("taAbout");
        EXPECT_TRUE(seen);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

  private:
    std::string m_savedWebsite, m_savedVersion;
};

} // namespace

TEST_F(AboutCommand, ShowsTheBoxModallyAndOpensTheConfiguredAddress)
{
    gWorldGlobal::Website = "https://quorvane.example.org/help";
    gWorldGlobal::ProductVersion = "1.2";
    Open();
    WithAboutBox([&](TAboutDlg& box) {
        EXPECT_TRUE(box.isModal());
        EXPECT_EQ(box.lprogramversion->text(), QStringLiteral("版本 1.2   "));
        QTest::mouseClick(box.lurl, Qt::LeftButton);
    });
    EXPECT_EQ(ui.urls, std::vector<std::string>{"https://quorvane.example.org/help"});
}

TEST_F(AboutCommand, AnAddressThatIsNoWebAddressIsNeverOpened)
{
    gWorldGlobal::Website = "file:///etc/passwd";
    Open();
    WithAboutBox([](TAboutDlg& box) { QTest::mouseClick(box.lurl, Qt::LeftButton); });
    EXPECT_TRUE(ui.urls.empty());
    EXPECT_TRUE(ui.errors.empty());
}
