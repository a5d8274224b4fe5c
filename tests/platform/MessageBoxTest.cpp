#include "platform/MessageBox.h"
#include "platform/TickCount.h"

#include <gtest/gtest.h>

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

TEST(TickCount, DifferenceIsWrapSafe)
{
    EXPECT_EQ(TicksBetween(0xFFFFFFF0u, 0x10u), 0x20u);
    const auto a = GetTickCount();
    EXPECT_LE(TicksBetween(a, GetTickCount()), 1000u);
}
