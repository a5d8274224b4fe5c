#pragma once

#include "platform/MessageBox.h"

#include <QDialog>

#include <string>
#include <vector>

class QPushButton;

// The window's message box: the caption and picture follow the dialog type, the buttons keep one
// order on every desktop (Yes, No, OK, Cancel, Abort, Retry, Ignore), Enter presses the focused
// button, which is OK (else Yes) until the user moves the focus with Tab or the arrow keys, Escape
// presses Cancel (else No, else OK) and the close box answers Cancel.
class TAppMessageBox : public QDialog
{
    Q_OBJECT

  public:
    // An empty caption takes the dialog type's caption.
    TAppMessageBox(const std::string& text, qv::MsgDlgType type, unsigned buttons, const std::string& caption = {},
                   QWidget* parent = nullptr);

    // The buttons from left to right, with the answer of each.
    std::vector<QPushButton*> Buttons() const { return m_buttons; }
    static int ResultOf(unsigned button) noexcept;
    // The answer of the Escape key; mrNone when no button takes it.
    int EscapeResult() const noexcept { return m_escapeResult; }
    // The answer given; mrCancel when the box was closed with its close box.
    int Answer() const noexcept { return m_answer; }

    static std::string CaptionOf(qv::MsgDlgType type);
    static std::string TextOf(unsigned button);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

  private:
    std::vector<QPushButton*> m_buttons;
    int m_escapeResult = qv::mrNone;
    int m_answer = qv::mrCancel;
};

// Shows a message box of the window and returns the ModalResult of the button pressed.
int AppMessageDlg(const std::string& Msg, qv::MsgDlgType DlgType, unsigned Buttons, int HelpCtx = 0);
