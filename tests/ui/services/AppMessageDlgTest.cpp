/*
 * Exercises the message box at three levels. Some tests build a TAppMessageBox directly and read
 * its caption, buttons, default and answer, with no modal loop. Others go through the installed UI
 * services, where the call blocks until the box is answered, so the keys are queued on a timer
 * beforehand. The last one checks plain text formatting and opens no box. The modal tests need the
 * real Qt services in scope while they run.
 */
#include "ui/services/AppMessageDlg.h"
#include "ui/main/QuorvaneMain.h"
#include "ui/services/QtUiServices.h"
#include "ui/services/SlotGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

// One row of the table: the box to build from type and buttons, then what it must show. The
// buttons field is a mask of qv::mb bits, while escape is a qv::mr result.
struct BoxCase
{
    qv::MsgDlgType type;
    unsigned buttons;
    std::string caption;
    std::vector<std::string> texts; // left to right
    std::string defaultText;        // empty: none
    int escape;
};

std::vector<std::string> Texts(const TAppMessageBox& box)
{
    std::vector<std::string> texts;
    for (const QPushButton* b : box.Buttons())
        texts.push_back(b->text().toStdString());
    return texts;
}

std::string DefaultText(const TAppMessageBox& box)
{
    // The empty string stands for no default button, which is how a BoxCase row writes it too.
    for (const QPushButton* b : box.Buttons())
        if (b->isDefault())
            return b->text().toStdString();
    return {};
}

TEST(AppMessageDlgTest, CaptionButtonsOrderDefaultAndEscapeFollowTypeAndButtons)
{
    // The button order is fixed and does not follow the mask: Retry | OK still shows 确定 first. The
    // default is OK when present, else Yes, else none. Escape gives Cancel when there is such a
    // button, otherwise No or OK; with Retry alone it gives mrNone.
    const BoxCase cases[] = {
        {qv::MsgDlgType::Error, qv::mbOK, "错误", {"确定"}, "确定", qv::mrOk},
        {qv::MsgDlgType::Confirmation, qv::mbYes | qv::mbNo, "确认", {"是(&Y)", "否(&N)"}, "是(&Y)", qv::mrNo},
        {qv::MsgDlgType::Information, qv::mbOK, "信息", {"确定"}, "确定", qv::mrOk},
        {qv::MsgDlgType::Error, qv::mbRetry | qv::mbOK, "错误", {"确定", "重试(&R)"}, "确定", qv::mrOk},
        {qv::MsgDlgType::Confirmation, qv::mbCancel | qv::mbOK, "确认", {"确定", "取消"}, "确定", qv::mrCancel},
        {qv::MsgDlgType::Confirmation,
         qv::mbRetry | qv::mbCancel | qv::mbNo | qv::mbYes | qv::mbOK,
         "确认",
         {"是(&Y)", "否(&N)", "确定", "取消", "重试(&R)"},
         "确定",
         qv::mrCancel},
        {qv::MsgDlgType::Error, qv::mbRetry, "错误", {"重试(&R)"}, "", qv::mrNone},
    };
    for (const BoxCase& c : cases) {
        TAppMessageBox box("text", c.type, c.buttons);
        SCOPED_TRACE(c.caption + " " + std::to_string(c.buttons));
        EXPECT_EQ(box.windowTitle().toStdString(), c.caption);
        EXPECT_EQ(Texts(box), c.texts);
        EXPECT_EQ(DefaultText(box), c.defaultText);
        EXPECT_EQ(box.EscapeResult(), c.escape);
    }
}

TEST(AppMessageDlgTest, KeysButtonsAndCloseBoxAnswer)
{
    {
        TAppMessageBox box("question", qv::MsgDlgType::Confirmation, qv::mbYes | qv::mbNo);
        box.show();
        QTest::keyClick(&box, Qt::Key_Escape);
        EXPECT_EQ(box.Answer(), qv::mrNo);
        EXPECT_FALSE(box.isVisible());
    }
    {
        TAppMessageBox box("question", qv::MsgDlgType::Confirmation, qv::mbYes | qv::mbNo);
        box.show();
        // Closing the window answers mrCancel even though this box has no Cancel button, whereas
        // Escape on the same box answers mrNo.
        box.close(); // the close box
        EXPECT_EQ(box.Answer(), qv::mrCancel);
    }
    {
        TAppMessageBox box("failed", qv::MsgDlgType::Error, qv::mbOK | qv::mbRetry);
        box.show();
        // Index 1 is Retry, because OK comes first whatever the order of the mask.
        box.Buttons().at(1)->click();
        EXPECT_EQ(box.Answer(), qv::mrRetry);
    }
    {
        // Enter presses the default button.
        TAppMessageBox box("question", qv::MsgDlgType::Confirmation, qv::mbYes | qv::mbNo);
        box.show();
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_EQ(box.Answer(), qv::mrYes);
    }
}

// Types the keys into the modal box that `show` opens, as a person at the keyboard would: each
// key goes to the widget that has the focus. Returns what `show` returned.
int AnswerWithKeys(const std::function<int()>& show, const std::vector<Qt::Key>& keys)
{
    // The timer must be set before show() is called, since show() does not return until the box is
    // answered. It fires inside the modal event loop, then looks for the box up to 200 times with
    // waits of 10 ms, about two seconds in all.
    QTimer::singleShot(0, [keys] {
        QWidget* box = nullptr;
        for (int i = 0; i < 200 && !box; ++i) {
            box = QApplication::activeModalWidget();
            if (!box)
                QTest::qWait(10);
        }
        ASSERT_NE(box, nullptr);
        // Focus is settled only once the window is active; keys sent earlier could miss the
        // focused button.
        ASSERT_TRUE(QTest::qWaitForWindowActive(box));
        for (const Qt::Key key : keys) {
            // The focus is looked up again for each key, because a Tab or an arrow key moves it
            // for the next one. With no focused widget the box itself gets the key.
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : box, key);
        }
    });
    return show();
}

int ShowBox(qv::MsgDlgType type, unsigned buttons)
{
    // Goes through the installed services, so a UiServicesScope over the real ones must be alive,
    // or no modal box appears for the keys.
    return qv::Services().MessageDlg({"question", type, buttons});
}

// Enter answers with the button that has the focus: the default one at first, the one the user
// moved to with Tab or the arrow keys after that.
TEST(AppMessageDlgTest, EnterPressesTheFocusedButtonInEveryBoxOfTheWindow)
{
    qv::QtUiServices real;
    // Declared after the services it installs, so it is destroyed before them.
    qv::UiServicesScope scope(real);
    struct KeyCase
    {
        const char* box;
        qv::MsgDlgType type;
        unsigned buttons;
        std::vector<Qt::Key> keys;
        int answer;
    };
    using qv::MsgDlgType;
    // Focus wraps round: with Yes and No, one Tab reaches No and a second returns to Yes, while a
    // lone OK keeps it. Retry alone has no default button, yet Enter answers mrRetry because that
    // button has the focus.
    const KeyCase cases[] = {
        {"remove a database: Enter", MsgDlgType::Confirmation, qv::mbYes | qv::mbNo, {Qt::Key_Return}, qv::mrYes},
        {"remove a database: Tab, Enter",
         MsgDlgType::Confirmation,
         qv::mbYes | qv::mbNo,
         {Qt::Key_Tab, Qt::Key_Return},
         qv::mrNo},
        {"remove a database: Right, Enter",
         MsgDlgType::Confirmation,
         qv::mbYes | qv::mbNo,
         {Qt::Key_Right, Qt::Key_Enter},
         qv::mrNo},
        {"remove a database: Tab, Tab, Enter",
         MsgDlgType::Confirmation,
         qv::mbYes | qv::mbNo,
         {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return},
         qv::mrYes},
        {"failed deletion: Enter", MsgDlgType::Error, qv::mbOK | qv::mbRetry, {Qt::Key_Return}, qv::mrOk},
        {"failed deletion: Tab, Enter",
         MsgDlgType::Error,
         qv::mbOK | qv::mbRetry,
         {Qt::Key_Tab, Qt::Key_Return},
         qv::mrRetry},
        {"failed deletion: Down, Enter",
         MsgDlgType::Error,
         qv::mbOK | qv::mbRetry,
         {Qt::Key_Down, Qt::Key_Return},
         qv::mrRetry},
        {"error: Tab, Enter", MsgDlgType::Error, qv::mbOK, {Qt::Key_Tab, Qt::Key_Return}, qv::mrOk},
        {"summary: Enter", MsgDlgType::Information, qv::mbOK, {Qt::Key_Return}, qv::mrOk},
        {"retry alone: Enter", MsgDlgType::Error, qv::mbRetry, {Qt::Key_Return}, qv::mrRetry},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.box);
        EXPECT_EQ(AnswerWithKeys([&] { return ShowBox(c.type, c.buttons); }, c.keys), c.answer);
    }

    // The start-up notice: Tab to 取消 and Enter cancels the start.
    int shown = 0;
    // The notice returns a bool, turned into an int to fit AnswerWithKeys: 0 for cancelled, 1 for
    // go on. The counter proves that both calls were really made.
    EXPECT_FALSE(AnswerWithKeys([&] { return ++shown, int(qv::ShowStartupNotice()); }, {Qt::Key_Tab, Qt::Key_Return}));
    EXPECT_TRUE(AnswerWithKeys([&] { return ++shown, int(qv::ShowStartupNotice()); }, {Qt::Key_Return}));
    EXPECT_EQ(shown, 2);
}

TEST(AppMessageDlgTest, PlainBoxOfTheEngineHasTheApplicationTitleAndNoPicture)
{
    // The Custom type has no caption of its own and falls back to this name, so it is set before
    // the box is built.
    QApplication::setApplicationName("Quorvane");
    TAppMessageBox box("notice", qv::MsgDlgType::Custom, qv::mbOK);
    EXPECT_EQ(box.windowTitle(), "Quorvane");
    EXPECT_EQ(box.findChild<QWidget*>("Image"), nullptr);
    TAppMessageBox error("failed", qv::MsgDlgType::Error, qv::mbOK);
    EXPECT_NE(error.findChild<QWidget*>("Image"), nullptr);
}

TEST(AppMessageDlgTest, StandardErrorAddsAFullStopOnlyAfterCharactersSortingAfterIt)
{
    // The last character decides. A bracket (0x29) and a blank (0x20) sort before the full stop
    // (0x2E) and add nothing, nor does a full stop itself; a backslash (0x5C) and the digit 7
    // (0x37) sort after it and get one. Empty text stays empty.
    const std::pair<std::string, std::string> cases[] = {
        {"Cannot open file", "Cannot open file."},
        {"ends in a stop.", "ends in a stop."},
        {"ends in a bracket)", "ends in a bracket)"},
        {"ends in a blank ", "ends in a blank "},
        {"path C:\\a\\", "path C:\\a\\."},
        {"number 7", "number 7."},
        {"非法属性值", "非法属性值."},
        {"", ""},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(qv::StandardErrorText(message), shown) << message;
}

} // namespace
