/*
 * Deflates what Write receives through one zlib state and passes the output to the target in
 * pieces of at most 256 KB. zlib may hold input back, so the target has the whole stream only
 * after Finish. Finish must be called explicitly, since the destructor only frees zlib's state.
 */
#include "engine/CompressStream.h"

#include "platform/StreamErrors.h"

#include <climits>
#include <stdexcept>
#include <zlib.h>

namespace qv {

struct CompressStream::State {
    z_stream z{};
};

namespace {
constexpr std::size_t kOutBuffer = 256 * 1024;
} // namespace

CompressStream::CompressStream(ByteSink& target) : m_state(std::make_unique<State>()), m_out(kOutBuffer), m_target(target)
{
    if (deflateInit(&m_state->z, Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::bad_alloc();
}

CompressStream::~CompressStream()
{
    deflateEnd(&m_state->z);
}

void CompressStream::Write(const void* data, std::size_t size)
{
    if (m_finished)
        throw EWriteError();
    z_stream& z = m_state->z;
    const auto* in = static_cast<const unsigned char*>(data);
    while (size > 0) {
        // zlib counts input in a uInt, so a larger block is fed in slices of at most UINT_MAX
        // bytes.
        const auto chunk = static_cast<uInt>(size < UINT_MAX ? size : UINT_MAX);
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = chunk;
        while (z.avail_in > 0) {
            z.next_out = m_out.data();
            z.avail_out = static_cast<uInt>(m_out.size());
            if (deflate(&z, Z_NO_FLUSH) == Z_STREAM_ERROR)
                throw EWriteError();
            const std::size_t produced = m_out.size() - z.avail_out;
            if (produced > 0)
                m_target.Write(m_out.data(), produced);
        }
        in += chunk;
        size -= chunk;
    }
}

void CompressStream::Finish()
{
    if (m_finished)
        return;
    z_stream& z = m_state->z;
    z.next_in = nullptr;
    z.avail_in = 0;
    int rc;
    // One call can fill the buffer before everything is out: 600 KB pending takes three rounds, of
    // 256, 256 and 88 KB.
    do {
        z.next_out = m_out.data();
        z.avail_out = static_cast<uInt>(m_out.size());
        rc = deflate(&z, Z_FINISH);
        if (rc == Z_STREAM_ERROR)
            throw EWriteError();
        const std::size_t produced = m_out.size() - z.avail_out;
        if (produced > 0)
            m_target.Write(m_out.data(), produced);
    } while (rc != Z_STREAM_END);
    m_finished = true;
}

} // namespace qv
