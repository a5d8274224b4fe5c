#pragma once

// Runs a command's work and then its closing steps, on every path. An error of the work passes
// on after the closing steps (a failing closing step then does not hide it); without one, an
// error of the closing steps passes on.
template <class Work, class Closing> void WithClosingSteps(Work&& work, Closing&& closing)
{
    try {
        work();
    } catch (...) {
        try {
            closing();
        } catch (...) {
        }
        throw;
    }
    closing();
}
