/*
 * Turns a caught exception into an error box, or a stderr line if the box throws.
 */
#include "ui/services/SlotGuard.h"

#include "ui/services/UiServices.h"

#include <cstdio>

namespace qv {

std::string StandardErrorText(std::string message)
{
    // The cast makes UTF-8 bytes above 127 count as sorting after '.'.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}

void ShowStandardError(const std::string& message) noexcept
{
    try {
        Services().ErrorBox(StandardErrorText(message));
    } catch (...) {
        // The box itself failed; the message must not be lost altogether.
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

void ShowCurrentException() noexcept
{
    try {
        // Needs an exception being handled: a bare throw without one terminates the program.
        throw;
    } catch (const std::exception& e) {
        ShowStandardError(e.what());
    } catch (...) {
        ShowStandardError("Unknown error");
    }
}

} // namespace qv
