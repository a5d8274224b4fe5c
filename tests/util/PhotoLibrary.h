#pragma once

#include <filesystem>

namespace qvtest {

// A photo library made at test time below `top`: photos with their near-duplicates (re-encoded,
// resized, framed, saved as BMP and GIF), exact copies, unrelated pictures, other files and
// damaged files (a JPEG cut inside its header, garbage, an empty GIF, a folder named x.jpg).
//   Photos/Collection/...  Photos/Standard/...  Inbox/... (Inbox/camera/ holds the damaged files)
void WritePhotoLibrary(const std::filesystem::path& top);

} // namespace qvtest
