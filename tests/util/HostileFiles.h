#pragma once

// Writes the hand-made hostile files that fuzzing cannot reach within its input size: databases
// with many entries, long names or deep nesting, catalog lists with huge keys, INI files of many
// keys or sections, run-length bitmaps declaring far more pixels than their data holds. Each is named for what it
// holds. The tiny ones (pictures, odd values, a CR in a path) are checked in under tests/data/hostile. Header-only, for
// the tests and the bench.

#include "engine/storage/ValueWriter.h"
#include "platform/ByteStreams.h"

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvtest {

// One zlib stream at the highest level into a file, as a compressor aiming at a bomb writes it.
class ZlibFileSink : public qv::ByteSink
{
  public:
    explicit ZlibFileSink(const std::filesystem::path& path) : m_out(path, std::ios::binary)
    {
        if (!m_out || deflateInit(&m_z, 9) != Z_OK)
            throw std::runtime_error("cannot write " + path.string());
    }
    ~ZlibFileSink() override { deflateEnd(&m_z); }
    ZlibFileSink(const ZlibFileSink&) = delete;
    ZlibFileSink& operator=(const ZlibFileSink&) = delete;

    void Write(const void* data, std::size_t size) override
    {
        m_z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
        m_z.avail_in = static_cast<uInt>(size);
        Pump(Z_NO_FLUSH);
    }
    void Finish()
    {
        m_z.avail_in = 0;
        Pump(Z_FINISH);
        m_out.close();
    }

  private:
    void Pump(int flush)
    {
        unsigned char buffer[65536];
        int rc = Z_OK;
        do {
            m_z.next_out = buffer;
            m_z.avail_out = sizeof buffer;
            rc = deflate(&m_z, flush);
            m_out.write(reinterpret_cast<const char*>(buffer),
                        static_cast<std::streamsize>(sizeof buffer - m_z.avail_out));
        } while (m_z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    }

    std::ofstream m_out;
    z_stream m_z{};
};

namespace hostile {

inline void WriteDatabase(const std::filesystem::path& path, const std::function<void(qv::ValueWriter&)>& body)
{
    ZlibFileSink sink(path);
    {
        qv::ValueWriter w(sink);
        w.WriteString("tw_db");
        w.WriteInteger(2000);
        w.WriteInteger(100);
        w.WriteString(path.stem().string());
        w.WriteInteger(1);
        w.WriteListBegin();
        w.WriteInteger(200);
        w.WriteBoolean(true);
        w.WriteInteger(0);
        w.WriteInteger(3);
        w.WriteString("");
        w.WriteString("C:");
        w.WriteString("C:\\p");
        w.WriteInteger(300);
        w.WriteString("C:\\p");
        body(w);
        w.WriteInteger(310);
        w.WriteInteger(210);
        w.WriteListEnd();
        w.WriteInteger(110);
        w.Flush();
    }
    sink.Finish();
}

// A file record with nothing computed; the date as an integer, which readers accept.
inline void FileRecord(qv::ValueWriter& w, const std::string& name, bool marked = false)
{
    w.WriteInteger(400);
    w.WriteString(name);
    for (int i = 0; i < 5; ++i)
        w.WriteInteger(0);
    w.WriteFloat(0);
    w.WriteBoolean(marked);
    w.WriteBoolean(false);
    w.WriteBoolean(false);
    w.WriteInteger(410);
}

// One folder with count minimal file records.
inline void ManyFiles(const std::filesystem::path& path, int count)
{
    WriteDatabase(path, [&](qv::ValueWriter& w) {
        w.WriteListBegin();
        for (int i = 0; i < count; ++i)
            FileRecord(w, "a.jpg");
        w.WriteListEnd();
        w.WriteListBegin();
        w.WriteListEnd();
    });
}

// count files whose names are 1 MiB each.
inline void LongNames(const std::filesystem::path& path, int count)
{
    const std::string name(1024 * 1024, 'n');
    WriteDatabase(path, [&](qv::ValueWriter& w) {
        w.WriteListBegin();
        for (int i = 0; i < count; ++i)
            FileRecord(w, name);
        w.WriteListEnd();
        w.WriteListBegin();
        w.WriteListEnd();
    });
}

// Folders nested depth deep below the root folder, each named with nameLength bytes, one marked
// file at the bottom.
inline void Deep(const std::filesystem::path& path, int depth, std::size_t nameLength)
{
    const std::string name(nameLength, 'd');
    WriteDatabase(path, [&](qv::ValueWriter& w) {
        w.WriteListBegin();
        w.WriteListEnd();
        w.WriteListBegin();
        for (int i = 0; i < depth; ++i) {
            w.WriteInteger(300);
            w.WriteString(name);
            w.WriteListBegin();
            w.WriteListEnd();
            w.WriteListBegin();
        }
        w.WriteInteger(300);
        w.WriteString(name);
        w.WriteListBegin();
        FileRecord(w, "x.jpg", true);
        w.WriteListEnd();
        w.WriteListBegin();
        w.WriteListEnd();
        w.WriteInteger(310);
        for (int i = 0; i < depth; ++i) {
            w.WriteListEnd();
            w.WriteInteger(310);
        }
        w.WriteListEnd();
    });
}

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline void CatalogListHugeKey(const std::filesystem::path& path, int junkKeys)
{
    std::string text = "[CurrentDatabases]\r\ndbcount=2147483647\r\n";
    for (int i = 0; i < junkKeys; ++i)
        text += "k" + std::to_string(i) + "=\r\n";
    WriteText(path, text + "db_2147483646=\r\n");
}

// Distinct keys in one section, up to size bytes.
inline void IniManyKeys(const std::filesystem::path& path, std::size_t size)
{
    std::string text = "[CurrentDatabases]\n";
    for (int n = 0; text.size() < size; ++n)
        text += "k" + std::to_string(n) + "=\n";
    WriteText(path, text);
}

inline void IniManySections(const std::filesystem::path& path, std::size_t size)
{
    std::string text;
    for (int n = 0; text.size() < size; ++n)
        text += "[s" + std::to_string(n) + "]\n";
    WriteText(path, text);
}

// A run-length bitmap (RLE4 or RLE8) declaring width x height whose data only ends the bitmap:
// 120 bytes for RLE4, 1,080 for RLE8, however large the picture it declares.
inline void RunLengthBlank(const std::filesystem::path& path, bool four, std::uint32_t width, std::uint32_t height)
{
    const std::uint32_t colours = four ? 16 : 256;
    std::string bytes = "BM";
    const auto put = [&](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>(v >> (8 * i));
    };
    const std::uint32_t offset = 14 + 40 + 4 * colours;
    put(offset + 2, 4); // file size
    put(0, 4);
    put(offset, 4);
    put(40, 4); // info header
    put(width, 4);
    put(height, 4);
    put(1, 2);
    put(four ? 4 : 8, 2);
    put(four ? 2 : 1, 4); // RLE4, RLE8
    put(2, 4);            // data size
    put(2835, 4);
    put(2835, 4);
    put(colours, 4);
    put(0, 4);
    for (std::uint32_t i = 0; i < colours; ++i)
        put(i * 0x010101u, 4);
    bytes += std::string("\0\1", 2); // end of bitmap
    WriteText(path, bytes);
}

// The generated set in its small sizes (seconds, tens of MiB at most), or the full ones.
inline std::vector<std::filesystem::path> WriteGenerated(const std::filesystem::path& folder, bool big = false)
{
    const auto p = [&](const char* name) { return folder / name; };
    ManyFiles(p("qdb-many-files.qdb"), big ? 50'000'000 : 1'000'000);
    LongNames(p("qdb-long-names.qdb"), big ? 2000 : 100);
    Deep(p("qdb-deep-4000.qdb"), 4000, 1);
    Deep(p("qdb-deep-long-names.qdb"), big ? 4000 : 400, 100'000);
    CatalogListHugeKey(p("twc-huge-key-1000.twc"), 1000);
    IniManyKeys(p("ini-many-keys.ini"), (big ? 16 : 1) * 1024 * 1024);
    IniManySections(p("ini-many-sections.ini"), (big ? 16 : 1) * 1024 * 1024);
    RunLengthBlank(p("pic-rle4-2097152x128.bmp"), true, 2097152, 128);
    RunLengthBlank(p("pic-rle8-268435456x1.bmp"), false, 268435456, 1);
    return {p("qdb-many-files.qdb"),      p("qdb-long-names.qdb"),       p("qdb-deep-4000.qdb"),
            p("qdb-deep-long-names.qdb"), p("twc-huge-key-1000.twc"),    p("ini-many-keys.ini"),
            p("ini-many-sections.ini"),   p("pic-rle4-2097152x128.bmp"), p("pic-rle8-268435456x1.bmp")};
}

} // namespace hostile

} // namespace qvtest
