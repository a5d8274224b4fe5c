#include "util/TempDriveC.h"

#include <vector>

namespace qvtest {

namespace {
std::vector<qv::DriveEntry> DriveCAt(const std::string& root)
{
    qv::DriveEntry c;
    c.letter = 'C';
    c.hostRoot = root;
    c.type = qv::DRIVE_FIXED;
    return {c};
}
} // namespace

TempDriveC::TempDriveC() : m_scope(DriveCAt(str())) {}

std::string TempDriveC::Drive(std::string_view relative)
{
    std::string path = "C:\\";
    for (const char c : relative)
        path += c == '/' ? '\\' : c;
    return path;
}

} // namespace qvtest
