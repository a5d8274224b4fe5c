#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// File utilities of the engine and the window: CRC-32 of a file, drive and volume information,
// path helpers and deletion of files, to the trash or for good. Stateless.

// The CRC-32 of zlib and PNG (polynomial 0xEDB88320, bit-reflected), computed by zlib. The running
// value starts at StartCRC32(), goes through UpdateCRC32 for each piece in order and is complemented
// by FinishCRC32 at the end.
std::uint32_t StartCRC32();
std::uint32_t UpdateCRC32(const void* buffer, std::uint32_t crc, std::size_t count);
std::uint32_t FinishCRC32(std::uint32_t crc);

// The CRC-32 of a file's whole content; 0 when no regular file of that name exists. Raises
// qv::EFOpenError ("无法打开文件 " and the name) when the file cannot be opened and
// qv::EReadError when reading it fails (never the CRC of a part).
std::uint32_t FileCRC32(const std::string& fileName);
// The same, keeping the file's content for a second use (the analysis decodes pictures from it)
// when the file holds at most keepLimit bytes; content is empty for a missing file or a larger
// one, and undefined after an error.
std::uint32_t FileCRC32(const std::string& fileName, std::vector<std::uint8_t>& content, std::size_t keepLimit);

// Volume information of the drive that holds path ("C:" or "\\server\share"). driveType is the
// Windows drive-type code and is set in every case; the other values are filled when the answer
// is true, else empty and 0.
bool GetVolumeInfo(const std::string& path, std::string& volumeLabel, std::string& fileSystemName,
                   std::uint32_t& serialNumber, int& driveType);

// The file name without folder and without extension ("C:\a\b.c.jpg" -> "b.c", ".profile" -> "").
std::string ExtractFileBaseName(const std::string& path);

// The path with one trailing backslash; the empty path stays empty.
std::string AddBackslash(const std::string& path);

// Deletes the files (full paths), to the trash when recycle is set, else for good. With confirm
// the user is asked first through the message-box hook; "No" deletes nothing and answers false.
// Each name is taken exactly as written, never a name differing in case, and only a regular
// file (not a link) is deleted; a file that fails is left in place and the others are still
// handled. True when every file went. The owner window is not used.
bool ShellDeleteFiles(const std::vector<std::string>& names, void* ownerWindow, bool confirm, bool recycle);
bool ShellDeleteFile(const std::string& name, void* ownerWindow, bool confirm, bool recycle);
