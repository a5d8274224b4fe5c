#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qv {

// Memory for a file's content read whole, taken from the system for it alone and given back when
// it goes. Its pages are made present at once, in huge pages where the system offers them on
// request: touching fresh memory page by page can cost more than reading the file into it. Taking
// and giving back memory is costly too while other threads of the process fault pages in, so a
// buffer can hold one content after another (see FileContentPool).
class FileContentBuffer
{
  public:
    FileContentBuffer() = default;
    // Throws std::bad_alloc when the system has no memory for it.
    explicit FileContentBuffer(std::size_t size);
    ~FileContentBuffer();
    FileContentBuffer(FileContentBuffer&& other) noexcept;
    FileContentBuffer& operator=(FileContentBuffer&& other) noexcept;
    FileContentBuffer(const FileContentBuffer&) = delete;
    FileContentBuffer& operator=(const FileContentBuffer&) = delete;

    std::uint8_t* data() { return m_data; }
    std::size_t size() const { return m_size; }
    std::span<const std::uint8_t> bytes() const { return {m_data, m_size}; }

    // The memory the buffer takes: MemoryFor the size it was made for.
    std::size_t Memory() const { return m_mapped; }
    // Takes a content of `size` bytes, at most Memory(); the bytes are those left there.
    void Resize(std::size_t size);

    // The memory that a buffer of `size` bytes takes.
    static std::size_t MemoryFor(std::size_t size);

  private:
    void release() noexcept;

    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0;
};

} // namespace qv
