#pragma once

#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A regular file opened for reading by its drive path.
namespace qv {

class InputFile
{
  public:
    // Opens the file; raises EFOpenError ("无法打开文件 " and the path as given) when it is no
    // regular file (directories, FIFOs, devices are never opened) or cannot be opened.
    explicit InputFile(const std::string& drivePath);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads up to size bytes at the current position; 0 at the end of the file. Raises
    // EFileReadError on a read failure.
    std::size_t Read(void* buffer, std::size_t size);

    // Moves the position; raises EFileReadError when that fails.
    void Seek(std::int64_t offset);

    // The size when the file was opened, and its stamp then.
    std::int64_t Size() const { return m_stamp.size; }
    const FileStamp& Stamp() const { return m_stamp; }

    // The open descriptor, for decoders that want one (dup it to hand it over).
    int Fd() const { return m_fd; }

  private:
    int m_fd = -1;
    FileStamp m_stamp;
};

} // namespace qv
