#pragma once

#include <string_view>

// The picture files the analysis builds signatures for, and the picture panes show.
inline constexpr std::string_view ImageMask = "*.JPG;*.JPEG;*.GIF;*.BMP";

namespace qv {

// True when the path's extension equals one of ImageMask's, compared with ASCII case folding.
// A whole extension must match: ".JP" or a lone full stop is no picture extension.
bool HasPictureExtension(std::string_view path);

} // namespace qv
