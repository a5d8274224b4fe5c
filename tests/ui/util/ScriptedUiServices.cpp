/*
 * Stands in for the dialogs in tests: a request is recorded first, then answered from the front of
 * a queue that the test filled. With the queue empty a fixed fallback is returned, so a call never
 * waits for a person.
 */
#include "ui/util/ScriptedUiServices.h"

namespace qvtest {

namespace {

template <class Queue> typename Queue::value_type Next(Queue& answers, typename Queue::value_type otherwise)
{
    // Front and pop on an empty deque are undefined, so this test comes first.
    if (answers.empty())
        return otherwise;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

int ScriptedUiServices::MessageDlg(const qv::MessageDlgRequest& request)
{
    messages.push_back(request);
    // Runs after recording, so the hook already finds this request in messages.
    if (whileMessageShown)
        whileMessageShown(request);
    // OK is tested before Yes: OK | Retry falls back to mrOk, Retry alone to mrCancel.
    const int byDefault = (request.buttons & qv::mbOK)    ? int(qv::mrOk)
                          : (request.buttons & qv::mbYes) ? int(qv::mrYes)
                                                          : int(qv::mrCancel);
    return Next(messageAnswers, byDefault);
}

void ScriptedUiServices::ErrorBox(const std::string& text)
{
    errors.push_back(text);
}

std::optional<std::string> ScriptedUiServices::OpenFileName(const qv::FileDialogRequest& request)
{
    openRequests.push_back(request);
    // A queued nullopt and an empty queue both mean Cancel.
    return Next(openAnswers, std::nullopt);
}

std::optional<std::string> ScriptedUiServices::SaveFileName(const qv::FileDialogRequest& request)
{
    saveRequests.push_back(request);
    return Next(saveAnswers, std::nullopt);
}

std::optional<std::string> ScriptedUiServices::BrowseFolder(const std::string& title, const std::string& initialDir)
{
    folderRequests.push_back(title);
    folderStarts.push_back(initialDir);
    return Next(folderAnswers, std::nullopt);
}

bool ScriptedUiServices::OpenUrl(const std::string& url)
{
    urls.push_back(url);
    return urlOpens;
}

std::vector<std::string> ScriptedUiServices::MessageTexts() const
{
    std::vector<std::string> texts;
    for (const qv::MessageDlgRequest& m : messages)
        texts.push_back(m.text);
    return texts;
}

} // namespace qvtest
