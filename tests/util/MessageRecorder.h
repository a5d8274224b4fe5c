#pragma once

#include "platform/MessageBox.h"

#include <string>
#include <utility>
#include <vector>

namespace qvtest {

// Records the message boxes shown while it lives and answers each with `answer`.
class MessageRecorder
{
  public:
    MessageRecorder()
    {
        m_previous = qv::SetMessageBoxHook([this](const qv::MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
    }
    ~MessageRecorder() { qv::SetMessageBoxHook(std::move(m_previous)); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // The texts of the boxes, in the order shown.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const qv::MessageBoxRequest& box : boxes)
            texts.push_back(box.text);
        return texts;
    }

    std::vector<qv::MessageBoxRequest> boxes;
    int answer = qv::mrOk;

  private:
    qv::MessageBoxHook m_previous;
};

} // namespace qvtest
