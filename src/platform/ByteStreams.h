#pragma once

#include <cstddef>

namespace qv {

// Where a writer's bytes go: a file, a compressor, or memory in tests.
class ByteSink
{
  public:
    virtual ~ByteSink() = default;
    virtual void Write(const void* data, std::size_t size) = 0;
};

// Where a reader's bytes come from. Read returns fewer bytes than asked only at the end.
class ByteSource
{
  public:
    virtual ~ByteSource() = default;
    virtual std::size_t Read(void* data, std::size_t size) = 0;
};

} // namespace qv
