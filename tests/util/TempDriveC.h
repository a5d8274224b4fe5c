#pragma once

#include "platform/DriveTable.h"
#include "util/TempDir.h"

#include <string>
#include <string_view>

namespace qvtest {

// A fresh temporary folder installed as drive C: (the only drive) for the object's lifetime.
class TempDriveC : public TempDir
{
  public:
    TempDriveC();

    // "C:\" followed by the relative path with backslashes.
    static std::string Drive(std::string_view relative);

  private:
    qv::FakeDriveTableScope m_scope;
};

} // namespace qvtest
