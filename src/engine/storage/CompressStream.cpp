/*
 * Turns a run of writes into one zlib stream while worker threads deflate the blocks. Write fills
 * a buffer and Submit passes on each full one; WriteOldest takes the results in submission order
 * and folds their checksums together. Workers see only their own input and dictionary, while the
 * target and the members stay with the calling thread, so there is no lock. Finish must be called:
 * until then the last partial block stays in memory and the trailer is missing.
 */
#include "engine/storage/CompressStream.h"

#include "platform/StreamErrors.h"

#include <algorithm>
#include <climits>
#include <thread>
#include <zlib.h>

namespace qv {

namespace {

constexpr std::size_t kBlockSize = 512 * 1024;
constexpr std::size_t kDictionarySize = 32 * 1024;
constexpr int kLevel = Z_DEFAULT_COMPRESSION; // 6
constexpr int kMemLevel = 8;

// Raw deflate of one block; the last block ends the deflate stream, the others end on a byte
// boundary so that the next block's bits can follow.
CompressStream::Block DeflateBlock(const std::vector<unsigned char>& input,
                                   const std::vector<unsigned char>& dictionary, bool last)
{
    CompressStream::Block block;
    block.inputSize = input.size();
    block.adler = static_cast<std::uint32_t>(adler32_z(1, input.data(), input.size()));
    z_stream z{};
    // Negative window bits leave out zlib's header and checksum, which Submit and Finish write
    // once for the whole stream.
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    struct End
    {
        z_stream& z;
        ~End() { deflateEnd(&z); }
    } end{z};
    if (!dictionary.empty() &&
        deflateSetDictionary(&z, dictionary.data(), static_cast<uInt>(dictionary.size())) != Z_OK)
        throw EWriteError();
    // The single deflate call below must fit all its output, and a sync flush adds an empty stored
    // block, hence the room beyond the bound.
    block.output.resize(deflateBound(&z, static_cast<uLong>(input.size())) + 16);
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = block.output.data();
    z.avail_out = static_cast<uInt>(block.output.size());
    const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (rc != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0)
        throw EWriteError();
    block.output.resize(block.output.size() - z.avail_out);
    return block;
}

std::size_t MaxBlocksInFlight()
{
    // hardware_concurrency may return 0 when the number is unknown, and the minimum of 2 then
    // applies; 8 threads give 9 blocks.
    return std::max<std::size_t>(2, std::thread::hardware_concurrency() + 1);
}

} // namespace

CompressStream::CompressStream(ByteSink& target) : m_target(target)
{
    m_input.reserve(kBlockSize);
}

CompressStream::~CompressStream()
{
    // Pending blocks finish in their futures' destructors; nothing more is written.
    for (auto& pending : m_pending)
        if (pending.valid())
            pending.wait();
}

void CompressStream::Write(const void* data, std::size_t size)
{
    if (m_finished)
        throw EWriteError();
    const auto* in = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const std::size_t n = std::min(size, kBlockSize - m_input.size());
        m_input.insert(m_input.end(), in, in + n);
        in += n;
        size -= n;
        // A full block leaves at once, so 1 MiB of content makes two full blocks, and Finish then
        // adds an empty last one.
        if (m_input.size() == kBlockSize)
            Submit(false);
    }
}

void CompressStream::Submit(bool last)
{
    if (!m_headerWritten) {
        const unsigned char header[2] = {0x78, 0x9C};
        m_target.Write(header, sizeof header);
        m_headerWritten = true;
    }
    auto input = std::make_shared<std::vector<unsigned char>>(std::move(m_input));
    auto dictionary = std::make_shared<std::vector<unsigned char>>(std::move(m_dictionary));
    // Up to 32 KiB from the end of this block primes the next. It comes from the input, not the
    // compressed output, so the next block need not wait for this one.
    m_dictionary.assign(input->end() - static_cast<std::ptrdiff_t>(std::min(kDictionarySize, input->size())),
                        input->end());
    m_input = std::vector<unsigned char>();
    m_input.reserve(kBlockSize);
    if (last && m_pending.empty()) {
        // Small content: no thread for a single block.
        std::promise<Block> done;
        done.set_value(DeflateBlock(*input, *dictionary, true));
        m_pending.push_back(done.get_future());
    } else {
        // Bounds the memory held by blocks in flight. At least one stays pending, so an empty
        // queue in the test above means that no block came before.
        while (m_pending.size() >= MaxBlocksInFlight())
            WriteOldest();
        m_pending.push_back(std::async(std::launch::async,
                                       [input, dictionary, last] { return DeflateBlock(*input, *dictionary, last); }));
    }
}

void CompressStream::WriteOldest()
{
    // Waits for the oldest block even if later ones are ready, and rethrows a worker's failure on
    // the calling thread.
    Block block = m_pending.front().get();
    m_pending.pop_front();
    m_adler = static_cast<std::uint32_t>(adler32_combine(m_adler, block.adler, static_cast<z_off_t>(block.inputSize)));
    m_target.Write(block.output.data(), block.output.size());
}

void CompressStream::Finish()
{
    if (m_finished)
        return;
    // Set before the work: after a failure, another Finish does nothing and Write throws.
    m_finished = true;
    Submit(true);
    while (!m_pending.empty())
        WriteOldest();
    // The zlib format stores the Adler-32 with its most significant byte first.
    const unsigned char trailer[4] = {static_cast<unsigned char>(m_adler >> 24),
                                      static_cast<unsigned char>(m_adler >> 16),
                                      static_cast<unsigned char>(m_adler >> 8), static_cast<unsigned char>(m_adler)};
    m_target.Write(trailer, sizeof trailer);
}

} // namespace qv
