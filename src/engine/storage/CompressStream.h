#pragma once

#include "platform/ByteStreams.h"

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <vector>

namespace qv {

// Compresses everything written into one zlib stream (default level, header 78 9C, Adler-32
// trailer) on another sink. Large content is cut into blocks that are deflated in parallel,
// each primed with the 32 KiB before it and ended on a byte boundary, so that their
// concatenation is one deflate stream; the result does not depend on thread timing. Content of
// a single block gives the same bytes as zlib's own one-call compression.
class CompressStream : public ByteSink
{
  public:
    explicit CompressStream(ByteSink& target);
    ~CompressStream() override;
    CompressStream(const CompressStream&) = delete;
    CompressStream& operator=(const CompressStream&) = delete;

    void Write(const void* data, std::size_t size) override;
    // Ends the stream with its checksum. Nothing may be written afterwards.
    void Finish();

    struct Block
    {
        std::vector<unsigned char> output;
        std::uint32_t adler = 1;
        std::size_t inputSize = 0;
    };

  private:
    void Submit(bool last);
    void WriteOldest();

    ByteSink& m_target;
    std::vector<unsigned char> m_input;
    std::vector<unsigned char> m_dictionary;
    std::deque<std::future<Block>> m_pending;
    std::uint32_t m_adler = 1;
    bool m_headerWritten = false;
    bool m_finished = false;
};

} // namespace qv
