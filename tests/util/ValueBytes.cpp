/*
 * Turns bytes into readable hex, packs and unpacks zlib streams, and captures what a value writer
 * emits. Deflate and Values collect their output in the same in-memory sink.
 */
#include "util/ValueBytes.h"

#include "engine/storage/CompressStream.h"

#include <cstdio>
#include <stdexcept>
#include <zlib.h>

namespace qvtest {

namespace {
struct StringSink : qv::ByteSink
{
    std::string bytes;
    void Write(const void* data, std::size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};
} // namespace

std::string Hex(std::string_view bytes)
{
    std::string out;
    char buf[4];
    // The unsigned loop variable keeps bytes from 0x80 up from being sign-extended: 0x0A and 0xFF
    // give "0A FF".
    for (const unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%s%02X", out.empty() ? "" : " ", c);
        out += buf;
    }
    return out;
}

std::string Inflate(std::string_view compressed)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw std::runtime_error("inflateInit");
    std::string out;
    char buffer[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    int rc;
    // Each round yields up to 64 KiB. Truncated or empty input ends the loop with an error code
    // instead of Z_STREAM_END, and so throws below.
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    } while (rc == Z_OK);
    inflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("not a whole zlib stream");
    return out;
}

std::string Deflate(std::string_view plain)
{
    StringSink sink;
    qv::CompressStream compress(sink);
    compress.Write(plain.data(), plain.size());
    compress.Finish();
    return sink.bytes;
}

std::string Values(const std::function<void(qv::ValueWriter&)>& write)
{
    StringSink sink;
    qv::ValueWriter writer(sink);
    write(writer);
    // The sink is read after the flush, so nothing the writer still holds is lost.
    writer.Flush();
    return sink.bytes;
}

} // namespace qvtest
