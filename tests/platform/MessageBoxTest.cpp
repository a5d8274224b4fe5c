#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qv;

TEST(MessageBox, HookSeesEveryBoxAndAnswers)
{
    std::vector<MessageBoxRequest> seen;
    auto previous = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        return static_cast<int>(mrRetry);
    });
    ShowMessage("file missing");
    EXPECT_EQ(MessageDlg("x", MsgDlgType::Error, mbOK | mbRetry), mrRetry);
    SetMessageBoxHook(previous);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "file missing");
    EXPECT_EQ(seen[0].type, MsgDlgType::Custom);
    EXPECT_EQ(seen[0].buttons, static_cast<unsigned>(mbOK));
    EXPECT_EQ(seen[1].type, MsgDlgType::Error);
    // Without a hook a box counts as confirmed.
    EXPECT_EQ(MessageDlg("y", MsgDlgType::Information, mbOK), mrOk);
}

// A hook that hands over to another while it runs (a dialog closing itself) still reads its own
// state afterwards; the state lives on the heap, so AddressSanitizer sees it freed too early.
TEST(MessageBox, HookMayReplaceItselfWhileRunning)
{
    std::vector<std::string> answeredBy;
    const std::string first = "the first hook, with state of its own on the heap";
    SetMessageBoxHook([&answeredBy, first](const MessageBoxRequest&) {
        SetMessageBoxHook([&answeredBy](const MessageBoxRequest&) {
            answeredBy.push_back("second");
            return static_cast<int>(mrNo);
        });
        answeredBy.push_back(first);
        return static_cast<int>(mrYes);
    });
    EXPECT_EQ(MessageDlg("a", MsgDlgType::Confirmation, mbYes | mbNo), mrYes);
    EXPECT_EQ(MessageDlg("b", MsgDlgType::Confirmation, mbYes | mbNo), mrNo);
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(answeredBy, (std::vector<std::string>{first, "second"}));
}
