#pragma once

#include <functional>
#include <string>

// Message boxes that code below the window shows. The window installs a hook that shows a
// real dialog; tests install a recorder. Without a hook a box answers as if OK was pressed.
namespace qv {

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

enum MsgDlgButton : unsigned {
    mbYes = 0x1,
    mbNo = 0x2,
    mbOK = 0x4,
    mbCancel = 0x8,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
};

// What a box answers: the ModalResult of the button pressed, mrNone when it was closed otherwise.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7
};

struct MessageBoxRequest
{
    std::string text;
    MsgDlgType type = MsgDlgType::Custom; // Custom: a plain box without a picture
    unsigned buttons = mbOK;
};

// Shows the box and returns its ModalResult. A hook may install another one while it runs; the
// running hook lives on until it returns.
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// Installs the hook (an empty one removes it) and returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// A plain box without a picture, with an OK button and the application title as caption.
void ShowMessage(const std::string& text);

// A box of the given type and buttons; returns the hook's ModalResult, mrOk without a hook.
int MessageDlg(const std::string& text, MsgDlgType type, unsigned buttons);

} // namespace qv
