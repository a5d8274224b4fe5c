#include "platform/AtomicFileWriter.h"

#include "platform/HostPath.h"
#include "platform/StreamErrors.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Saving through a symbolic link replaces the file it points at, not the link.
std::string ResolveTarget(const std::string& path)
{
    struct stat st = {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    std::error_code ec;
    const auto resolved = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : resolved.string();
}

constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempDigits = 8;

// ".<base>.XXXXXXXX.tmp": the name of a temporary file of this class for the target named base.
bool IsTempNameOf(std::string_view name, std::string_view base)
{
    if (name.size() != 2 + base.size() + kTempDigits + kTempSuffix.size() || name[0] != '.' ||
        name.substr(1, base.size()) != base || name[1 + base.size()] != '.' || !name.ends_with(kTempSuffix))
        return false;
    for (const char c : name.substr(2 + base.size(), kTempDigits))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Removes the temporary files of the target that writers killed before their rename left behind.
// A writer holds a lock on its file from just after creating it until after its rename, so a
// file whose lock can be taken belongs to no writer.
void RemoveStaleTempFiles(const std::string& folder, const std::string& base) noexcept
{
    try {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!IsTempNameOf(name, base))
                continue;
            const std::string path = it->path().string();
            const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0)
                continue;
            struct stat held = {};
            struct stat named = {};
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
                ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
                ::unlink(path.c_str());
            ::close(fd);
        }
    } catch (...) {
        // Short of memory: they go at a later save.
    }
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& drivePath) : m_display(drivePath)
{
    const auto host = ToHostPathForWriting(drivePath);
    if (!host || host->empty() || host->back() == '/')
        throw EFCreateError::ForFile(m_display);
    m_target = ResolveTarget(*host);
    struct stat st = {};
    if (::stat(m_target.c_str(), &st) == 0) {
        // A read-only file stays read-only even for the superuser, whom access() would let through.
        const bool anyWriteBit = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
        if (!S_ISREG(st.st_mode) || !anyWriteBit || ::access(m_target.c_str(), W_OK) != 0)
            throw EFCreateError::ForFile(m_display);
        m_keepMode = true;
        m_mode = st.st_mode & 07777;
        m_uid = st.st_uid;
        m_gid = st.st_gid;
    }

    const std::string folder = FolderOf(m_target);
    const std::string base = m_target.substr(m_target.find_last_of('/') + 1);
    std::random_device random;
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        m_tempPath = folder + "/." + base + suffix;
        m_fd = ::open(m_tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0)
        throw EFCreateError::ForFile(m_display);
    // Held on a description of its own, so that closing the written one before the rename
    // does not let it go.
    m_lockFd = ::open(m_tempPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (m_lockFd >= 0)
        ::flock(m_lockFd, LOCK_EX | LOCK_NB);
}

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

void AtomicFileWriter::Discard() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(m_tempPath.c_str());
    }
    ReleaseLock();
}

void AtomicFileWriter::ReleaseLock() noexcept
{
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

void AtomicFileWriter::Write(const void* data, std::size_t size)
{
    if (m_fd < 0)
        throw EWriteError();
    const auto* in = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, in, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EWriteError();
        in += n;
        size -= static_cast<std::size_t>(n);
    }
}

void AtomicFileWriter::Commit()
{
    if (m_fd < 0)
        throw EWriteError();
    if (m_keepMode) {
        // Best effort: the replaced file keeps its owner and permissions.
        [[maybe_unused]] const int ignored = ::fchown(m_fd, m_uid, m_gid);
        ::fchmod(m_fd, m_mode);
    }
    if (::fsync(m_fd) != 0)
        throw EWriteError();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        ::unlink(m_tempPath.c_str());
        ReleaseLock();
        throw EWriteError();
    }
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        ::unlink(m_tempPath.c_str());
        ReleaseLock();
        throw EFCreateError::ForFile(m_display);
    }
    ReleaseLock();
    // Make the rename itself durable; a failure here no longer endangers either file.
    const int dir = ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    RemoveStaleTempFiles(FolderOf(m_target), m_target.substr(m_target.find_last_of('/') + 1));
}

} // namespace qv
