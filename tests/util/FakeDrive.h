#pragma once

#include "platform/DriveTable.h"

#include <string>
#include <utility>

// Header-only, so that the benchmarks can use it too.
namespace qvtest {

// One drive of a fake drive table: a letter for a host folder, of a type, with a label, and with
// or without its medium.
inline qv::DriveEntry Drive(char letter, std::string hostRoot, int type, std::string label = {}, bool present = true)
{
    qv::DriveEntry d;
    d.letter = letter;
    d.hostRoot = std::move(hostRoot);
    d.type = type;
    d.label = std::move(label);
    d.present = present;
    return d;
}

} // namespace qvtest
