#pragma once

#include "platform/ByteStreams.h"

#include <string>
#include <sys/types.h>

namespace qv {

// Writes a file so that a crash, a full disk or any other failure never leaves a half-written
// file in place of the old one: the bytes go to a temporary file beside the target, which is
// flushed to disk and renamed over the target only by Commit. Without Commit the temporary file
// is removed and the target stays as it was. Temporary files of the same target that a writer
// killed before its rename left behind are removed by the next Commit.
class AtomicFileWriter : public ByteSink
{
  public:
    // The target's own name is taken exactly (ToHostPathForWriting): a file whose name differs
    // only in case is another file and is left alone.
    // Raises EFCreateError ("无法创建文件 " and the path as given) when the target cannot be created
    // or replaced: its drive is absent, its folder is missing or not writable, or the target exists
    // and is not a writable regular file.
    explicit AtomicFileWriter(const std::string& drivePath);
    ~AtomicFileWriter() override;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Raises EWriteError when the bytes cannot be written (a full disk, a size limit).
    void Write(const void* data, std::size_t size) override;

    // Flushes and puts the new file in place of the target. Raises EWriteError when the data
    // cannot be flushed, EFCreateError when the target cannot be replaced.
    void Commit();

  private:
    void Discard() noexcept;
    void ReleaseLock() noexcept;

    std::string m_target;
    std::string m_display;
    std::string m_tempPath;
    int m_fd = -1;
    int m_lockFd = -1; // holds a lock on the temporary file while it is ours
    bool m_keepMode = false;
    mode_t m_mode = 0;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

} // namespace qv
