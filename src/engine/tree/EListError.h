#pragma once

#include <stdexcept>
#include <string>

// The index error of the pointer lists, independent of the engine's own exceptions.
class EListError : public std::out_of_range
{
  public:
    explicit EListError(int index) : std::out_of_range(MessageFor(index)) {}

  private:
    static std::string MessageFor(int index) { return "List index out of bounds (" + std::to_string(index) + ")"; }
};
