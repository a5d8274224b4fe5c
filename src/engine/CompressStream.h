#pragma once

#include "platform/ByteStreams.h"

#include <memory>
#include <vector>

namespace qv {

// Compresses everything written into one zlib stream (default level, 78 9C) on another sink.
class CompressStream : public ByteSink {
public:
    explicit CompressStream(ByteSink& target);
    ~CompressStream() override;
    CompressStream(const CompressStream&) = delete;
    CompressStream& operator=(const CompressStream&) = delete;

    void Write(const void* data, std::size_t size) override;
    // Ends the stream with its checksum. Nothing may be written afterwards.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::vector<unsigned char> m_out;
    ByteSink& m_target;
    bool m_finished = false;
};

} // namespace qv
