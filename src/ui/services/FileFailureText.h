#pragma once

#include "engine/tree/TTWCatalogManager.h"

#include <string>
#include <vector>

namespace qv {

// The text of one error box for files that failed: each file's message, with the file's path on
// the line before it unless the message names the file already.
std::string FileFailureText(const std::vector<TTWFileFailure>& failures);

} // namespace qv
