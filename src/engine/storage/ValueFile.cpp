/*
 * Joins the tagged value reader and writer to a zlib stream over a file, each member working on
 * the one before it.
 */
#include "engine/storage/ValueFile.h"

#include "platform/StreamErrors.h"

#include <algorithm>

namespace qv {

namespace {
constexpr std::size_t kMaxTrailingContent = 1024 * 1024;
} // namespace

ValueFileWriter::ValueFileWriter(const std::string& drivePath)
    : m_file(drivePath), m_compress(m_file), m_writer(m_compress)
{
}

void ValueFileWriter::Commit()
{
    // The order matters: buffered values enter the compressor, its stream ends, and only then is
    // the file complete.
    m_writer.Flush();
    m_compress.Finish();
    m_file.Commit();
}

// A file of 1,000 bytes may inflate to at most 256,000; a negative size counts as 0.
ValueFileReader::ValueFileReader(const std::string& drivePath, ValueReaderLimits limits)
    : m_file(drivePath),
      m_decompress(m_file, static_cast<std::uint64_t>(std::max<std::int64_t>(m_file.file.Size(), 0)) * kMaxInflation),
      m_reader(m_decompress, limits)
{
}

void ValueFileReader::Finish()
{
    if (!m_reader.SkipRest(kMaxTrailingContent))
        throw EReadError(kInvalidValueMessage);
    if (!m_decompress.AtEnd())
        throw EDecompressionError();
}

} // namespace qv
