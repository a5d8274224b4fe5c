/*
 * Opens a drive path as a read-only descriptor, records its stamp, and offers reads and seeks on
 * it that raise exceptions on failure.
 */
#include "platform/InputFile.h"

#include "platform/HostPath.h"
#include "platform/StreamErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

InputFile::InputFile(const std::string& drivePath)
{
    const auto host = ToHostPath(drivePath);
    if (!host)
        throw EFOpenError::ForFile(drivePath);
    // Non-blocking, so that a FIFO under a file's name cannot hang the open.
    m_fd = open(host->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0)
        throw EFOpenError::ForFile(drivePath);
    struct stat st
    {
    };
    // Checking the open descriptor rather than the path means the stamp belongs to the very file
    // that will be read. Clearing the flags ends the non-blocking mode needed only for the open.
    // The descriptor is closed by hand, since a constructor that throws runs no destructor.
    if (fstat(m_fd, &st) != 0 || !FileStampOf(st, m_stamp) || fcntl(m_fd, F_SETFL, 0) != 0) {
        close(m_fd);
        throw EFOpenError::ForFile(drivePath);
    }
}

InputFile::~InputFile()
{
    close(m_fd);
}

std::size_t InputFile::Read(void* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = read(m_fd, buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        // A read interrupted by a signal before any data came is simply repeated.
        if (errno != EINTR)
            throw EFileReadError();
    }
}

void InputFile::Seek(std::int64_t offset)
{
    if (lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0)
        throw EFileReadError();
}

} // namespace qv
