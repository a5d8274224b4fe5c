#pragma once

#include "engine/tree/TTWState.h"

#include <cstdint>
#include <exception>
#include <functional>

class TObject;
class TTWFileNode;
class TTWDupeParent;

// The events of the catalog manager. An empty function is an unbound event.

// DoInherit comes in true; a handler that clears it skips the built-in CRC and signature.
using TAnalyzeFileEvent =
    std::function<void(TTWFileNode* FileNode, bool addfileinfo, bool addImageInfo, bool& DoInherit)>;

using TAnalyzeFileErrorEvent =
    std::function<void(TTWFileNode* FileNode, bool addfileinfo, bool addImageInfo, const std::exception& E)>;

// Sender is the manager, a database or a cataloged folder; State is the new state.
using TStateChangeEvent = std::function<void(TObject* Sender, TTWState State)>;

using TFileCompareEvent = std::function<void(TTWFileNode* BaseFile, TTWFileNode* CompFile, bool& AreDupes,
                                             bool& ExactMatch, bool& DoInherit, std::int32_t& FinalErrors)>;

using TDupeFoundEvent = std::function<void(TTWDupeParent* dupeparent)>;

using TDupeProgressEvent = std::function<void(std::int32_t aCurrent, std::int32_t aMax)>;

// Raised while an analysis waits for threads that read and decode ahead of it, at least every
// tenth of a second, so that the window can let its messages run.
using TAnalysisWaitEvent = std::function<void()>;
