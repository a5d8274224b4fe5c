#pragma once

#include "ui/services/UiServices.h"

namespace qv {

// The real dialogs and desktop services.
class QtUiServices : public UiServices
{
  public:
    int MessageDlg(const MessageDlgRequest& request) override;
    void ErrorBox(const std::string& text) override;
    std::optional<std::string> OpenFileName(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFileName(const FileDialogRequest& request) override;
    std::optional<std::string> BrowseFolder(const std::string& title, const std::string& initialDir) override;
    void Beep() override;
    bool OpenUrl(const std::string& url) override;
};

// Where a folder browser asked to start nowhere in particular starts: the user's pictures
// folder, or else the home folder.
std::string FolderBrowserStart(const std::string& initialDir);

} // namespace qv
