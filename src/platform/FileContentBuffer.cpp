/*
 * Owns one anonymous memory mapping per buffer, with the content's size kept apart from the mapped
 * size. The constructor maps, Resize only changes the content's size within the mapping, and
 * release unmaps. Moving hands the mapping over and leaves the source empty.
 */
#include "platform/FileContentBuffer.h"

#include <sys/mman.h>

#include <new>
#include <stdexcept>
#include <utility>

namespace qv {

namespace {

constexpr std::size_t kPage = std::size_t{4} << 10;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t size, std::size_t unit)
{
    return (size + unit - 1) / unit * unit;
}

} // namespace

std::size_t FileContentBuffer::MemoryFor(std::size_t size)
{
    // 5000 bytes take two small pages, 8192 bytes; 3 MiB take two huge pages, 4 MiB.
    return size >= kHugePage ? RoundUp(size, kHugePage) : RoundUp(size, kPage);
}

FileContentBuffer::FileContentBuffer(std::size_t size) : m_size(size), m_mapped(MemoryFor(size))
{
    // An empty content needs no mapping; data() is then null.
    if (m_mapped == 0)
        return;
    void* p = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        m_size = m_mapped = 0;
        throw std::bad_alloc();
    }
    m_data = static_cast<std::uint8_t*>(p);
    // Both are requests: without them the pages come one by one as the content is read.
#ifdef MADV_HUGEPAGE
    if (m_mapped >= kHugePage)
        madvise(p, m_mapped, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    // Comes after the huge-page request so that filling the memory can already follow it.
    madvise(p, m_mapped, MADV_POPULATE_WRITE);
#endif
}

FileContentBuffer::~FileContentBuffer()
{
    release();
}

FileContentBuffer::FileContentBuffer(FileContentBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, 0))
{
}

FileContentBuffer& FileContentBuffer::operator=(FileContentBuffer&& other) noexcept
{
    // Without this check, assigning a buffer to itself would unmap its own content.
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
    }
    return *this;
}

void FileContentBuffer::Resize(std::size_t size)
{
    // The limit is the mapped size: a buffer made for 5000 bytes accepts up to 8192.
    if (size > m_mapped)
        throw std::length_error("FileContentBuffer::Resize");
    m_size = size;
}

void FileContentBuffer::release() noexcept
{
    // Unmaps the full mapped length, as m_size may have been changed by Resize.
    if (m_data != nullptr)
        munmap(m_data, m_mapped);
    m_data = nullptr;
    m_size = m_mapped = 0;
}

} // namespace qv
