/*
 * Buffers queue in the order given, the oldest at the front, and are reused by best fit. m_bytes
 * is the sum of Memory() over m_buffers, so the two must change together.
 */
#include "platform/FileContentPool.h"

#include <utility>

namespace qv {

std::optional<FileContentBuffer> FileContentPool::Take(std::size_t size)
{
    const std::size_t most = 2 * FileContentBuffer::MemoryFor(size);
    auto best = m_buffers.end();
    // Of buffers with equal memory the one kept longest wins, as the comparison is strict.
    for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it)
        if (it->Memory() >= size && it->Memory() <= most && (best == m_buffers.end() || it->Memory() < best->Memory()))
            best = it;
    if (best == m_buffers.end())
        return std::nullopt;
    FileContentBuffer buffer = std::move(*best);
    m_buffers.erase(best);
    // Subtracted before Resize, so that it is the amount Give added.
    m_bytes -= buffer.Memory();
    buffer.Resize(size);
    return buffer;
}

std::optional<FileContentBuffer> FileContentPool::Give(FileContentBuffer buffer)
{
    if (buffer.Memory() == 0)
        return std::nullopt;
    if (m_maxBuffers == 0)
        return buffer;
    m_bytes += buffer.Memory();
    m_buffers.push_back(std::move(buffer));
    if (m_buffers.size() <= m_maxBuffers)
        return std::nullopt;
    FileContentBuffer oldest = std::move(m_buffers.front());
    m_buffers.pop_front();
    m_bytes -= oldest.Memory();
    return oldest;
}

std::vector<FileContentBuffer> FileContentPool::Shrink(std::size_t bytes)
{
    std::vector<FileContentBuffer> freed;
    // With no buffers left m_bytes is 0, so the loop ends before front() could meet an empty
    // deque.
    while (m_bytes > bytes) {
        m_bytes -= m_buffers.front().Memory();
        freed.push_back(std::move(m_buffers.front()));
        m_buffers.pop_front();
    }
    return freed;
}

} // namespace qv
