#pragma once

#include "engine/storage/CompressStream.h"
#include "engine/storage/DecompressStream.h"
#include "engine/storage/ValueReader.h"
#include "engine/storage/ValueWriter.h"
#include "platform/AtomicFileWriter.h"
#include "platform/InputFile.h"

#include <string>

namespace qv {

// A file of tagged values inside one zlib stream, written atomically: without Commit the
// previous file stays as it was.
class ValueFileWriter
{
  public:
    // Raises EFCreateError when the file cannot be created.
    explicit ValueFileWriter(const std::string& drivePath);

    ValueWriter& Writer() { return m_writer; }
    // Ends the zlib stream and puts the file in place.
    void Commit();

  private:
    AtomicFileWriter m_file;
    CompressStream m_compress;
    ValueWriter m_writer;
};

// Reads tagged values from a file holding one zlib stream. Content that inflates to more than
// kMaxInflation times the file's size raises EDecompressionError: what we write compresses far
// less, so memory stays bounded by what the file holds.
class ValueFileReader
{
  public:
    // Raises EFOpenError when the file cannot be opened.
    explicit ValueFileReader(const std::string& drivePath, ValueReaderLimits limits = {});

    static constexpr std::uint64_t kMaxInflation = 256;

    ValueReader& Reader() { return m_reader; }
    // After the last value: the stream must end with a valid checksum (else EDecompressionError).
    // Content after the last value is passed over, within a bound (else EReadError "非法属性值").
    void Finish();

  private:
    struct FileSource : ByteSource
    {
        explicit FileSource(const std::string& drivePath) : file(drivePath) {}
        std::size_t Read(void* data, std::size_t size) override { return file.Read(data, size); }
        InputFile file;
    };

    FileSource m_file;
    DecompressStream m_decompress;
    ValueReader m_reader;
};

} // namespace qv
