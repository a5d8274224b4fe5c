#pragma once

#include "platform/MessageBox.h"

#include <optional>
#include <string>

// Every modal dialog and desktop service the window uses goes through this one seam: the program
// installs the real implementation, tests install scripted answers, so no test ever waits on a
// dialog.
namespace qv {

struct MessageDlgRequest
{
    std::string text;
    MsgDlgType type = qv::MsgDlgType::Custom;
    unsigned buttons = mbOK; // a set of MsgDlgButton
};

struct FileDialogRequest
{
    std::string title;      // empty: the system's default title
    std::string filter;     // "Name (*.ext)|*.ext|..." pairs
    std::string defaultExt; // appended to a typed name without extension
    std::string initialDir; // a host folder
    std::string fileName;   // the file name proposed
};

class UiServices
{
  public:
    virtual ~UiServices() = default;

    // A message box of the window's own (AppMessageDlg's box); returns a ModalResult.
    virtual int MessageDlg(const MessageDlgRequest& request) = 0;
    // The standard error box: the text as given, under the application title, with OK.
    virtual void ErrorBox(const std::string& text) = 0;
    // Host paths; nothing when the user cancels.
    virtual std::optional<std::string> OpenFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> BrowseFolder(const std::string& title, const std::string& initialDir) = 0;
    virtual void Beep() = 0;
    // False when the desktop could not open the address.
    virtual bool OpenUrl(const std::string& url) = 0;
};

// The services in force: those installed last, else the real ones.
UiServices& Services();

// Installs services for the object's lifetime (tests), then puts the previous ones back.
class UiServicesScope
{
  public:
    explicit UiServicesScope(UiServices& services);
    ~UiServicesScope();
    UiServicesScope(const UiServicesScope&) = delete;
    UiServicesScope& operator=(const UiServicesScope&) = delete;

  private:
    UiServices* m_previous;
};

} // namespace qv
