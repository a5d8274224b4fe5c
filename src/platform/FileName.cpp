/*
 * Splits Windows-style paths at their last delimiter and tests names and paths for parts that are
 * not plain. The Extract functions and ChangeFileExt work on views and return copies, with an
 * empty string for a part that is missing.
 */
#include "platform/FileName.h"

namespace qv {

namespace {

// Index of the last byte of path that is one of delimiters, or npos.
std::size_t LastDelimiter(std::string_view path, std::string_view delimiters) noexcept
{
    return path.find_last_of(delimiters);
}

} // namespace

std::string ExtractFileDrive(std::string_view path)
{
    if (path.size() >= 2 && path[1] == ':')
        return std::string(path.substr(0, 2));
    if (!IsUncPath(path))
        return {};
    // Two backslashes, the server, a backslash, the share: stop before the next backslash.
    std::size_t end = 2;
    // Counts the backslashes behind the leading two. In "\\server\share\a.jpg" the first is at 8
    // and the second at 14, which ends the loop and leaves "\\server\share".
    int delimiters = 0;
    while (end < path.size()) {
        if (path[end] == '\\' && ++delimiters == 2)
            break;
        ++end;
    }
    // end > 2 keeps the leading two backslashes whole when nothing follows them.
    if (delimiters < 2 && end == path.size() && end > 2 && path[end - 1] == '\\')
        --end; // "\\server\" keeps only "\\server"
    return std::string(path.substr(0, end));
}

std::string ExtractFileName(std::string_view path)
{
    const std::size_t i = LastDelimiter(path, "\\:");
    return std::string(i == std::string_view::npos ? path : path.substr(i + 1));
}

std::string ExtractFilePath(std::string_view path)
{
    const std::size_t i = LastDelimiter(path, "\\:");
    return i == std::string_view::npos ? std::string() : std::string(path.substr(0, i + 1));
}

std::string ExtractFileExt(std::string_view path)
{
    // The folder delimiters are searched too, so that a full stop in a folder name does not count:
    // "C:\a.b\c" has no extension.
    const std::size_t i = LastDelimiter(path, ".\\:");
    if (i == std::string_view::npos || path[i] != '.')
        return {};
    return std::string(path.substr(i));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext)
{
    const std::size_t i = LastDelimiter(path, ".\\:");
    // Only the last extension goes, and ext must bring its own full stop: "a.tar.gz" with ".txt"
    // becomes "a.tar.txt".
    std::string out(i == std::string_view::npos || path[i] != '.' ? path : path.substr(0, i));
    out += ext;
    return out;
}

bool IsUncPath(std::string_view path) noexcept
{
    return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

namespace {

bool HasControlCharacter(std::string_view text) noexcept
{
    // Without the cast, bytes of multi-byte characters would be negative where char is signed and
    // pass for control characters.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            return true;
    return false;
}

bool IsDotName(std::string_view name) noexcept
{
    return name == "." || name == "..";
}

} // namespace

bool IsPlainName(std::string_view name) noexcept
{
    return !name.empty() && !IsDotName(name) && name.find_first_of("\\/") == std::string_view::npos &&
           !HasControlCharacter(name);
}

bool IsPlainPath(std::string_view path) noexcept
{
    if (HasControlCharacter(path))
        return false;
    for (;;) {
        const std::size_t end = path.find_first_of("\\/");
        if (IsDotName(path.substr(0, end)))
            return false;
        if (end == std::string_view::npos)
            return true;
        // A trailing separator leaves an empty path, which the next round accepts.
        path.remove_prefix(end + 1);
    }
}

} // namespace qv
