#include "engine/storage/DecompressStream.h"

#include "platform/StreamErrors.h"

#include <climits>
#include <new>
#include <zlib.h>

namespace qv {

struct DecompressStream::State
{
    z_stream z{};
};

namespace {
constexpr std::size_t kInBuffer = 128 * 1024;
} // namespace

DecompressStream::DecompressStream(ByteSource& source, std::uint64_t maxOutput)
    : m_state(std::make_unique<State>()), m_in(kInBuffer), m_source(source), m_maxOutput(maxOutput)
{
    if (inflateInit(&m_state->z) != Z_OK)
        throw std::bad_alloc();
}

DecompressStream::~DecompressStream()
{
    inflateEnd(&m_state->z);
}

std::size_t DecompressStream::Read(void* data, std::size_t size)
{
    z_stream& z = m_state->z;
    auto* out = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    while (done < size && !m_ended) {
        if (m_damaged) {
            if (done > 0)
                break; // hand over what came before the damage first
            throw EDecompressionError();
        }
        if (z.avail_in == 0 && !m_sourceDone) {
            const std::size_t n = m_source.Read(m_in.data(), m_in.size());
            if (n == 0)
                m_sourceDone = true;
            z.next_in = m_in.data();
            z.avail_in = static_cast<uInt>(n);
        }
        const std::size_t want = size - done;
        z.next_out = out + done;
        z.avail_out = static_cast<uInt>(want < UINT_MAX ? want : UINT_MAX);
        const uInt before = z.avail_out;
        const int rc = inflate(&z, Z_NO_FLUSH);
        done += before - z.avail_out;
        m_output += before - z.avail_out;
        if (m_output > m_maxOutput)
            throw EDecompressionError(); // a bomb: no file we write compresses that far
        if (rc == Z_STREAM_END) {
            m_ended = true; // inflate has checked the Adler-32 trailer
        } else if (rc == Z_BUF_ERROR) {
            if (z.avail_in == 0 && m_sourceDone)
                break; // the compressed data ends before the stream does
        } else if (rc != Z_OK) {
            m_damaged = true; // data error, bad checksum, or a dictionary we cannot have
        }
    }
    return done;
}

} // namespace qv
