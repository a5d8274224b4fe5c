/*
 * Pins down the byte format of stored values and the compressed stream around it. ValueWriter
 * turns values into a kind byte plus data and hands them to a sink; ValueReader takes them back
 * from a source under limits on depth, entries and string length. The tests compare exact bytes,
 * read them back, and feed the reader wrong kinds and early ends. ValueFile and CompressStream are
 * checked against zlib itself. A writer must be flushed, a compress stream finished and a file
 * writer committed before the result is looked at.
 */
#include "engine/storage/CompressStream.h"
#include "engine/storage/ExtendedFloat.h"
#include "engine/storage/ValueFile.h"
#include "engine/storage/ValueReader.h"
#include "engine/storage/ValueWriter.h"
#include "platform/StreamErrors.h"
#include "util/FileBytes.h"
#include "util/TempDriveC.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <zlib.h>

using namespace qv;

namespace {

struct StringSink : ByteSink
{
    std::string bytes;
    void Write(const void* data, std::size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

// Serves the bytes from memory. At the end Read returns 0 instead of throwing, so the short read
// errors seen in the tests come from ValueReader.
struct StringSource : ByteSource
{
    explicit StringSource(std::string b) : bytes(std::move(b)) {}
    std::string bytes;
    std::size_t pos = 0;
    std::size_t Read(void* data, std::size_t size) override
    {
        const std::size_t n = std::min(size, bytes.size() - pos);
        std::memcpy(data, bytes.data() + pos, n);
        pos += n;
        return n;
    }
};

std::string Hex(std::string_view bytes)
{
    std::string out;
    // Room for a space, two digits and the closing zero.
    char buf[4];
    // With plain char, bytes from 0x80 up could turn negative and print as FFFFFF80 instead of 80.
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%s%02X", out.empty() ? "" : " ", c);
        out += buf;
    }
    return out;
}

template <class F> std::string Encode(F&& write)
{
    StringSink sink;
    ValueWriter writer(sink);
    write(writer);
    // The writer buffers, so without this the sink could still lack the last bytes or all of them.
    writer.Flush();
    return sink.bytes;
}

// Takes int so that 0xFF can be listed without a narrowing error; the cast keeps the low eight
// bits. Zero bytes are kept, which a plain string literal would not allow.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// Returns the message of the read error, or "no error". The parameter is a plain function pointer,
// so only lambdas without captures can be passed. Exceptions other than EReadError are not caught
// and fail the test.
std::string ReadErrorOf(const std::string& bytes, void (*read)(ValueReader&), ValueReaderLimits limits = {})
{
    StringSource source(bytes);
    ValueReader reader(source, limits);
    try {
        read(reader);
    } catch (const EReadError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(ValueWriter, IntegersTakeTheirSmallestForm)
{
    struct Case
    {
        std::int32_t value;
        const char* hex;
    };
    // Kinds 02, 03 and 04 carry one, two and four bytes, signed and low byte first. The cases sit
    // on both sides of each limit: 127 fits one signed byte, while 128 would read back as -128 and
    // so becomes 03 80 00. The last value is negative as a signed integer and keeps its bit
    // pattern.
    const Case cases[] = {{0, "02 00"},
                          {127, "02 7F"},
                          {-128, "02 80"},
                          {128, "03 80 00"},
                          {-129, "03 7F FF"},
                          {32767, "03 FF 7F"},
                          {-32768, "03 00 80"},
                          {32768, "04 00 80 00 00"},
                          {-32769, "04 FF 7F FF FF"},
                          {-1, "02 FF"},
                          {static_cast<std::int32_t>(0xCBF43926u), "04 26 39 F4 CB"}};
    for (const Case& c : cases) {
        const std::string bytes = Encode([&](ValueWriter& w) { w.WriteInteger(c.value); });
        EXPECT_EQ(Hex(bytes), c.hex) << c.value;
        StringSource source(bytes);
        ValueReader reader(source);
        EXPECT_EQ(reader.ReadInteger(), c.value);
    }
}

TEST(ValueWriter, StringsShortAndLong)
{
    const std::string s255(255, 'a'), s256(256, 'b');
    // Up to 255 bytes the length takes one byte after 06. At 256 the kind changes to 0C with a
    // four-byte length, low byte first: 00 01 00 00.
    EXPECT_EQ(Encode([](ValueWriter& w) { w.WriteString(""); }), Bytes({0x06, 0x00}));
    EXPECT_EQ(Encode([&](ValueWriter& w) { w.WriteString(s255); }), Bytes({0x06, 0xFF}) + s255);
    EXPECT_EQ(Encode([&](ValueWriter& w) { w.WriteString(s256); }), Bytes({0x0C, 0x00, 0x01, 0x00, 0x00}) + s256);
    const std::string big(200000, 'z'); // longer than the writer's and reader's buffers
    for (const std::string& s : {s255, s256, big, std::string("数据库")}) {
        StringSource source(Encode([&](ValueWriter& w) { w.WriteString(s); }));
        ValueReader reader(source);
        EXPECT_EQ(reader.ReadString(), s);
    }
}

TEST(ValueWriter, FloatsDatesBooleansLists)
{
    // Ten bytes, low byte first: a 64-bit significand whose top bit is the explicit leading one
    // (80), then sign and exponent. For 1.0 the exponent is the bias 16383 = 0x3FFF, stored as FF
    // 3F.
    EXPECT_EQ(Hex(Encode([](ValueWriter& w) { w.WriteFloat(1.0); })), "05 00 00 00 00 00 00 00 80 FF 3F");
    EXPECT_EQ(Hex(Encode([](ValueWriter& w) { w.WriteFloat(0.0); })), "05 00 00 00 00 00 00 00 00 00 00");
    // The 53 significant bits of the double move to the top of the 64, so the lowest 11 bits are
    // zero: 0xAAAAAAAAAAAAA800.
    EXPECT_EQ(Hex(Encode([](ValueWriter& w) { w.WriteFloat(4.0 / 3.0); })), "05 00 A8 AA AA AA AA AA AA FF 3F");
    // A date is kind 11 and a plain eight-byte double that counts days. These bytes are 36892.5,
    // the half being noon.
    EXPECT_EQ(Hex(Encode([](ValueWriter& w) { w.WriteDate(EncodeDateTime(2001, 1, 1, 12, 0, 0)); })),
              "11 00 00 00 00 90 03 E2 40");
    // Booleans and list marks consist of the kind byte alone.
    EXPECT_EQ(Hex(Encode([](ValueWriter& w) {
                  w.WriteBoolean(true);
                  w.WriteBoolean(false);
                  w.WriteListBegin();
                  w.WriteListEnd();
              })),
              "09 08 01 00");
}

TEST(ExtendedFloat, WideningIsExactAndNarrowingRoundsToNearestEven)
{
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             4.0 / 3.0,
                             -2.5,
                             1e308,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min() / 3,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double v : values) {
        const double back = ExtendedToDouble(DoubleToExtended(v));
        // Comparing bits tells -0.0 from 0.0, which == would treat as equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v)) << v;
    }
    // NaN gets its own check because only being a NaN is required, not the same payload bits.
    EXPECT_TRUE(std::isnan(ExtendedToDouble(DoubleToExtended(std::nan("")))));

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
    // The x87 itself is the reference for narrowing arbitrary extended values.
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        Extended80 bytes{};
        // Sets the explicit leading bit. Without it the x87 would take these exponents as invalid
        // operands, and the reference would mean nothing.
        const std::uint64_t significand = random() | (std::uint64_t{1} << 63);
        std::memcpy(bytes.data(), &significand, 8);
        // Exponents around the double's whole range, its subnormals and beyond.
        const unsigned exponent = 16383 - 1100 + static_cast<unsigned>(random() % 2200);
        // The sign shares the last two bytes with the exponent, as bit 15.
        const unsigned top = exponent | ((random() & 1) ? 0x8000u : 0u);
        bytes[8] = static_cast<std::uint8_t>(top);
        bytes[9] = static_cast<std::uint8_t>(top >> 8);
        // A long double takes more than ten bytes in memory; only the ten that carry the value are
        // copied.
        long double reference = 0;
        std::memcpy(&reference, bytes.data(), 10);
        const double expected = static_cast<double>(reference);
        // ASSERT ends the test at the first difference instead of reporting up to 200000 of them.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(ExtendedToDouble(bytes)), std::bit_cast<std::uint64_t>(expected))
            << Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), 10));
    }
#endif
}

TEST(ValueReader, ValuesOfTheOtherAcceptedKinds)
{
    // A float or a date may come as an integer; any tag but true reads as a false Boolean.
    StringSource source(Bytes({0x02, 0x05, 0x03, 0x00, 0x01, 0x09, 0x08, 0x06, 0x11}));
    ValueReader reader(source);
    // Reads 02 05 as 5.0; the date after it reads 03 00 01 as 0x0100 = 256.
    EXPECT_EQ(reader.ReadFloat(), 5.0);
    EXPECT_EQ(reader.ReadDate(), 256.0);
    EXPECT_TRUE(reader.ReadBoolean());
    // The three false results come from 08, 06 and 11. One byte is consumed for each, even though
    // 06 and 11 otherwise start a string and a date.
    EXPECT_FALSE(reader.ReadBoolean());
    EXPECT_FALSE(reader.ReadBoolean());
    EXPECT_FALSE(reader.ReadBoolean());
    // All nine bytes are used up by now. Peeking past the end returns fewer bytes than asked for
    // and does not throw.
    EXPECT_EQ(reader.PeekBytes(4).size(), 0u);
}

TEST(ValueReader, WrongKindsBreachesAndEarlyEnds)
{
    constexpr const char* invalid = "非法属性值";
    constexpr const char* shortRead = "数据流读取错误";
    // These lambdas capture nothing, so they convert to the function pointer that ReadErrorOf
    // takes.
    const auto integer = [](ValueReader& r) { r.ReadInteger(); };
    const auto string = [](ValueReader& r) { r.ReadString(); };
    const auto listBegin = [](ValueReader& r) { r.ReadListBegin(); };
    const auto listEnd = [](ValueReader& r) { r.ReadListEnd(); };
    const auto number = [](ValueReader& r) { r.ReadFloat(); };
    const auto date = [](ValueReader& r) { r.ReadDate(); };

    EXPECT_EQ(ReadErrorOf(Bytes({0x06, 0x00}), integer), invalid);
    EXPECT_EQ(ReadErrorOf(Bytes({0x02}), string), invalid);
    EXPECT_EQ(ReadErrorOf(Bytes({0x00}), listBegin), invalid);
    EXPECT_EQ(ReadErrorOf(Bytes({0x01}), listEnd), invalid);
    EXPECT_EQ(ReadErrorOf(Bytes({0x06}), number), invalid);
    // A float is not accepted as a date, although an integer is.
    EXPECT_EQ(ReadErrorOf(Bytes({0x05}), date), invalid);
    // A string that claims 2 GB, or a negative length, is refused before anything is allocated.
    EXPECT_EQ(ReadErrorOf(Bytes({0x0C, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}), string), invalid);
    EXPECT_EQ(ReadErrorOf(Bytes({0x0C, 0xFF, 0xFF, 0xFF, 0xFF}), string), invalid);
    // Claims 0x00100000 = 1048576 bytes, which the default limits allow, so the failure is the
    // missing data and not the length.
    EXPECT_EQ(ReadErrorOf(Bytes({0x0C, 0x00, 0x00, 0x10, 0x00}) + std::string(5, 'x'), string), shortRead);

    EXPECT_EQ(ReadErrorOf("", integer), shortRead);
    EXPECT_EQ(ReadErrorOf(Bytes({0x04, 0x01, 0x02}), integer), shortRead);
    EXPECT_EQ(ReadErrorOf(Bytes({0x06, 0x05, 'a'}), string), shortRead);
    EXPECT_EQ(ReadErrorOf(Bytes({0x05, 0, 0}), number), shortRead);
    // With no byte left, EndOfList cannot answer yes or no, so it raises the error. A loop over a
    // list that was cut off therefore stops.
    EXPECT_EQ(ReadErrorOf("", [](ValueReader& r) { r.EndOfList(); }), shortRead);

    ValueReaderLimits limits;
    limits.maxDepth = 3;
    limits.maxEntries = 2;
    limits.maxString = 4;
    // The limit itself is still allowed: three open lists pass with maxDepth 3, and the fourth in
    // the next check is refused.
    EXPECT_EQ(ReadErrorOf(
                  Bytes({1, 1, 1}),
                  [](ValueReader& r) {
                      for (int i = 0; i < 3; ++i)
                          r.ReadListBegin();
                  },
                  limits),
              "no error");
    EXPECT_EQ(ReadErrorOf(
                  Bytes({1, 1, 1, 1}),
                  [](ValueReader& r) {
                      for (int i = 0; i < 4; ++i)
                          r.ReadListBegin();
                  },
                  limits),
              invalid);
    EXPECT_EQ(ReadErrorOf(Bytes({6, 5, 'a', 'b', 'c', 'd', 'e'}), string, limits), invalid);
    // A list of 1, 2 and 3 with a proper end. Two entries are within maxEntries, so the third
    // breaks the limit although the data itself is well formed.
    EXPECT_EQ(ReadErrorOf(
                  Bytes({1, 2, 1, 2, 2, 2, 3, 0}),
                  [](ValueReader& r) {
                      r.ReadListBegin();
                      while (!r.EndOfList())
                          r.ReadInteger();
                  },
                  limits),
              invalid);
}

TEST(ValueFile, OneZlibStreamAtTheDefaultLevelWithItsChecksumChecked)
{
    qvtest::TempDriveC dir;
    const std::string path = (dir.path() / "v.bin").string();
    {
        ValueFileWriter file("C:\\v.bin");
        file.Writer().WriteString("tw_sl");
        file.Writer().WriteInteger(1000);
        file.Writer().WriteListBegin();
        file.Writer().WriteListEnd();
        // The content is committed while the writer is still alive; the scope then ends it before
        // the file is read back.
        file.Commit();
    }
    const std::string compressed = qvtest::ReadFileBytes(path);
    // A zlib stream has two header bytes and four checksum bytes. Stopping here on a shorter file
    // protects the substr calls below.
    ASSERT_GE(compressed.size(), 6u);
    EXPECT_EQ(Hex(compressed.substr(0, 2)), "78 9C");
    // Goes in as the room available and comes back as the length written, which the resize below
    // relies on.
    uLongf size = 64;
    std::string plain(64, '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                         reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
              Z_OK);
    plain.resize(size);
    EXPECT_EQ(Hex(plain), "06 05 74 77 5F 73 6C 03 E8 03 01 00");

    // Writes the bytes to a file, reads the values in the order they were written, and returns
    // "ok" or the message of whatever was thrown. Finish comes last because the values alone do
    // not reach the end of the compressed stream.
    const auto readAll = [&](const std::string& bytes) -> std::string {
        dir.write("x", bytes);
        try {
            ValueFileReader reader("C:\\x");
            reader.Reader().ReadString();
            reader.Reader().ReadInteger();
            reader.Reader().ReadListBegin();
            reader.Reader().ReadListEnd();
            reader.Finish();
            return "ok";
        } catch (const std::exception& e) {
            return e.what();
        }
    };
    EXPECT_EQ(readAll(compressed), "ok");
    std::string badChecksum = compressed;
    // The last byte belongs to the Adler-32 checksum, so the compressed data stays intact and only
    // the comparison can fail.
    badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);
    EXPECT_EQ(readAll(badChecksum), "错误 ");
    EXPECT_EQ(readAll(compressed.substr(0, compressed.size() - 2)), "错误 ") << "cut in the checksum";
    // The stream marks its own end, and what follows it in the file is ignored.
    EXPECT_EQ(readAll(compressed + "trailing bytes"), "ok");
}

TEST(CompressStream, BlocksMakeOneDeterministicZlibStream)
{
    // Content of many blocks, compressible and not, written in uneven pieces.
    std::string content;
    std::mt19937 random(3);
    // The fixed seed gives the same content on every run: runs of one letter, which compress well,
    // mixed with stretches of 3000 random bytes, which do not.
    while (content.size() < 3'500'000) {
        if (random() % 2)
            content += std::string(random() % 5000, static_cast<char>('a' + random() % 4));
        else
            for (int i = 0; i < 3000; ++i)
                content += static_cast<char>(random());
    }
    const auto compress = [&](std::size_t piece) {
        StringSink sink;
        CompressStream stream(sink);
        for (std::size_t at = 0; at < content.size(); at += piece)
            stream.Write(content.data() + at, std::min(piece, content.size() - at));
        stream.Finish();
        return sink.bytes;
    };
    const std::string a = compress(100000);
    // The output must not depend on how the caller cuts its writes, so blocks have to be formed
    // from the content's position and not from the calls.
    EXPECT_EQ(a, compress(7777));
    EXPECT_EQ(Hex(a.substr(0, 2)), "78 9C");
    z_stream z{};
    ASSERT_EQ(inflateInit(&z), Z_OK);
    // The ten spare bytes leave room for surplus output, so content that is slightly too long
    // shows up in the comparison.
    std::string out(content.size() + 10, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(a.data()));
    z.avail_in = static_cast<uInt>(a.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // A single call with Z_FINISH is enough because all input and enough output space are given at
    // once.
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << "zlib itself checks the Adler-32";
    // No input may be left over: the blocks together form one stream, with nothing after its
    // checksum.
    EXPECT_EQ(z.avail_in, 0u);
    out.resize(z.total_out);
    inflateEnd(&z);
    // EXPECT_EQ would print megabytes of binary data on a failure.
    EXPECT_TRUE(out == content);

    // One block gives exactly zlib's own bytes at the default level.
    const std::string small = content.substr(0, 200000);
    StringSink sink;
    CompressStream stream(sink);
    stream.Write(small.data(), small.size());
    stream.Finish();
    // The worst case size for this input, so compress2 cannot run out of room; the call then sets
    // it to the real length.
    uLongf size = compressBound(small.size());
    std::string reference(size, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(reference.data()), &size, reinterpret_cast<const Bytef*>(small.data()),
                        small.size(), Z_DEFAULT_COMPRESSION),
              Z_OK);
    reference.resize(size);
    EXPECT_TRUE(sink.bytes == reference);
}
