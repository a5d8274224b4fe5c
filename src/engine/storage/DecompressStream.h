#pragma once

#include "platform/ByteStreams.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

// Inflates one zlib stream read from another source. Read gives the decompressed bytes; it
// returns fewer than asked when the stream ends or its compressed data runs out early. Damaged
// data raises EDecompressionError, but only after the bytes decoded before the damage were read.
// So does a stream that inflates to more than maxOutput bytes, as soon as it passes that.
class DecompressStream : public ByteSource
{
  public:
    explicit DecompressStream(ByteSource& source, std::uint64_t maxOutput = UINT64_MAX);
    ~DecompressStream() override;
    DecompressStream(const DecompressStream&) = delete;
    DecompressStream& operator=(const DecompressStream&) = delete;

    std::size_t Read(void* data, std::size_t size) override;

    // True once the stream's end, checksum included, was decoded and verified.
    bool AtEnd() const { return m_ended; }

  private:
    struct State;
    std::unique_ptr<State> m_state;
    std::vector<unsigned char> m_in;
    ByteSource& m_source;
    std::uint64_t m_maxOutput;
    std::uint64_t m_output = 0;
    bool m_sourceDone = false;
    bool m_ended = false;
    bool m_damaged = false;
};

} // namespace qv
