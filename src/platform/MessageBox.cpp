#include "platform/MessageBox.h"

#include <utility>

namespace qv {

namespace {
MessageBoxHook& CurrentHook()
{
    static MessageBoxHook hook;
    return hook;
}
} // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    return std::exchange(CurrentHook(), std::move(hook));
}

int MessageDlg(const std::string& text, MsgDlgType type, unsigned buttons)
{
    // A copy: a hook that installs another while it runs must not free the one running.
    const MessageBoxHook hook = CurrentHook();
    if (!hook)
        return mrOk;
    return hook(MessageBoxRequest{text, type, buttons});
}

void ShowMessage(const std::string& text)
{
    MessageDlg(text, MsgDlgType::Custom, mbOK);
}

} // namespace qv
