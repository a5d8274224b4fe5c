#pragma once

#include <stdexcept>
#include <string>

namespace qv {

// A picture that cannot be read: an unknown picture extension or a decoder's error. The
// message is what the analysis reports for the file.
class PictureError : public std::runtime_error
{
  public:
    explicit PictureError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace qv
