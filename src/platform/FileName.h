#pragma once

#include <string>
#include <string_view>

// The file-name rules of Windows-style paths ("C:\Photos\a.jpg", "\\server\share\a.jpg").
// Pure text operations: nothing here touches the file system. A backslash and a colon end a
// folder part; UTF-8 needs no care, since no ASCII byte occurs inside a multi-byte character.
namespace qv {

// The drive part: the first two characters when the second is a colon ("C:"), the server and
// share of a UNC path without a trailing backslash ("\\server\share"), else empty.
std::string ExtractFileDrive(std::string_view path);

// The text behind the last backslash or colon (the whole path when there is none).
std::string ExtractFileName(std::string_view path);

// The text up to and including the last backslash or colon (empty when there is none).
std::string ExtractFilePath(std::string_view path);

// The text from the last full stop, the full stop included, when it lies behind the last
// backslash or colon; else empty.
std::string ExtractFileExt(std::string_view path);

// The path with its extension (as ExtractFileExt finds it) replaced by ext.
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// True for a path that starts with two backslashes.
bool IsUncPath(std::string_view path) noexcept;

// True for a name that a folder listing gives: not empty, not "." or "..", and without a
// separator (backslash or slash) or a control character.
bool IsPlainName(std::string_view name) noexcept;

// True for a path without control characters none of whose parts is "." or "..".
bool IsPlainPath(std::string_view path) noexcept;

} // namespace qv
