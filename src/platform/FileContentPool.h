#pragma once

#include "platform/FileContentBuffer.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace qv {

// Buffers whose contents are done with, kept for the contents read next: a walk over many files
// then takes memory from the system only while the contents it holds grow, instead of taking and
// giving back memory for every file. Its owner guards it.
class FileContentPool
{
  public:
    // At most `maxBuffers` buffers are kept.
    explicit FileContentPool(std::size_t maxBuffers) : m_maxBuffers(maxBuffers) {}

    // A kept buffer resized to `size`: the smallest that holds it, if it takes no more than twice
    // the memory of a buffer made for it. None when no kept buffer fits.
    std::optional<FileContentBuffer> Take(std::size_t size);
    // Keeps the buffer; returns the one that no longer fits among those kept, if any, to be freed
    // by the caller (outside its lock: giving memory back may take a while).
    std::optional<FileContentBuffer> Give(FileContentBuffer buffer);
    // Gives up the buffers kept longest until at most `bytes` stay kept, and hands them over to
    // be freed.
    std::vector<FileContentBuffer> Shrink(std::size_t bytes);

    // The memory of the buffers kept.
    std::size_t Bytes() const { return m_bytes; }

  private:
    const std::size_t m_maxBuffers;
    std::deque<FileContentBuffer> m_buffers; // the latest given last
    std::size_t m_bytes = 0;
};

} // namespace qv
