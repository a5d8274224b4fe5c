#pragma once

#include <string>
#include <vector>

class TTWCatalogManager;

// After a batch deletion that failed in part: the marked entries whose files (of the given
// paths) are still on disk become present again, so that they are not dropped from their
// databases while the files remain.
void KeepPresentFilesListed(TTWCatalogManager& manager, const std::vector<std::string>& paths);
