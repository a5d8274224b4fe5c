#pragma once

#include "ui/services/UiServices.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qvtest {

// Dialog answers given by the test instead of a person; every request is recorded.
class ScriptedUiServices : public qv::UiServices
{
  public:
    int MessageDlg(const qv::MessageDlgRequest& request) override;
    void ErrorBox(const std::string& text) override;
    std::optional<std::string> OpenFileName(const qv::FileDialogRequest& request) override;
    std::optional<std::string> SaveFileName(const qv::FileDialogRequest& request) override;
    std::optional<std::string> BrowseFolder(const std::string& title, const std::string& initialDir) override;
    void Beep() override { ++beeps; }
    bool OpenUrl(const std::string& url) override;

    // The texts of the message boxes shown, in order.
    std::vector<std::string> MessageTexts() const;

    std::vector<qv::MessageDlgRequest> messages;
    // Answers of the next message boxes, in order; without one a box answers with its default
    // button (OK, else Yes), or mrCancel when it has neither.
    std::deque<int> messageAnswers;
    // Runs while a message box is "up" (after it is recorded, before it answers).
    std::function<void(const qv::MessageDlgRequest&)> whileMessageShown;

    std::vector<std::string> errors; // texts of the standard error box

    std::vector<qv::FileDialogRequest> openRequests, saveRequests;
    std::deque<std::optional<std::string>> openAnswers, saveAnswers; // nothing left: Cancel
    std::vector<std::string> folderRequests;                         // the titles
    std::vector<std::string> folderStarts;                           // their start folders (host)
    std::deque<std::optional<std::string>> folderAnswers;

    int beeps = 0;
    std::vector<std::string> urls;
    bool urlOpens = true;
};

} // namespace qvtest
