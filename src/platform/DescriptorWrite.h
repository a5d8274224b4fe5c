#pragma once

#include <string_view>

namespace qv {

// Writes every byte to the open file, going on after interrupted and short writes. False, with
// errno telling why (ENOSPC on a full disk), when the system takes no more.
bool WriteAll(int fd, std::string_view bytes);

} // namespace qv
