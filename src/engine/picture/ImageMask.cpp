/*
 * Tests a path's extension against the entries of ImageMask, splitting the list at its semicolons.
 */
#include "engine/picture/ImageMask.h"

#include "platform/AsciiText.h"
#include "platform/FileName.h"

bool qv::HasPictureExtension(std::string_view path)
{
    const std::string ext = ExtractFileExt(path);
    if (ext.size() < 2)
        return false;
    std::string_view rest = ImageMask;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view entry = rest.substr(0, end);
        // The last entry has no semicolon after it, so the rest becomes empty and the loop ends.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (entry.starts_with('*'))
            entry.remove_prefix(1);
        if (SameTextAscii(ext, entry))
            return true;
    }
    return false;
}
