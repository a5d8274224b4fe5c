#pragma once

#include "ui/services/UiServices.h"

#include <cstdio>
#include <optional>
#include <string>

namespace qvtest {

// Answers every box with its default button (OK, else Yes), every chooser with Cancel and prints
// errors: for programs that drive the window with nobody at it (benchmarks, the screenshot scene).
class UnattendedServices : public qv::UiServices
{
  public:
    int MessageDlg(const qv::MessageDlgRequest& request) override
    {
        return (request.buttons & qv::mbOK) || !(request.buttons & qv::mbYes) ? qv::mrOk : qv::mrYes;
    }
    void ErrorBox(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
    std::optional<std::string> OpenFileName(const qv::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> SaveFileName(const qv::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> BrowseFolder(const std::string&, const std::string&) override { return std::nullopt; }
    void Beep() override {}
    bool OpenUrl(const std::string&) override { return false; }
};

} // namespace qvtest
