#pragma once

#include <exception>
#include <string>

namespace qv {

// The text of the standard error box: the message, with a full stop added when its last
// character sorts after the full stop.
std::string StandardErrorText(std::string message);

// Shows the standard error box (application title, error picture, OK); never throws.
void ShowStandardError(const std::string& message) noexcept;

// Shows the error in hand in the standard error box.
void ShowCurrentException() noexcept;

// Runs a slot's work; an error that leaves it is shown in the standard error box and goes no
// further, so no exception ever reaches Qt's event loop.
template <class Work> void SlotGuard(Work&& work) noexcept
{
    try {
        work();
    } catch (...) {
        ShowCurrentException();
    }
}

} // namespace qv
