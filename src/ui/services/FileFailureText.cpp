/*
 * Joins the failures into one text; a file name found anywhere in its message gets no line of its
 * own, and no failures give empty text.
 */
#include "ui/services/FileFailureText.h"

#include "ui/services/SlotGuard.h"

namespace qv {

std::string FileFailureText(const std::vector<TTWFileFailure>& failures)
{
    std::string text;
    for (const TTWFileFailure& failure : failures) {
        if (!text.empty())
            text += "\r\n";
        if (failure.Message.find(failure.FileName) == std::string::npos)
            text += failure.FileName + "\r\n";
        text += StandardErrorText(failure.Message);
    }
    return text;
}

} // namespace qv
