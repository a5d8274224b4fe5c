/*
 * Builds the temporary folder as the base class first, so its path is ready when drive C: is
 * mapped to it.
 */
#include "util/TempDriveC.h"

#include "util/FakeDrive.h"

#include <vector>

namespace qvtest {

TempDriveC::TempDriveC() : m_scope(std::vector<qv::DriveEntry>{qvtest::Drive('C', str(), qv::DRIVE_FIXED)})
{
}

std::string TempDriveC::Drive(std::string_view relative)
{
    std::string path = "C:\\";
    for (const char c : relative)
        path += c == '/' ? '\\' : c;
    return path;
}

} // namespace qvtest
