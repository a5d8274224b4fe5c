#pragma once

class TTWRootNode;

namespace qv {

// Whether a cataloged folder may be processed now (refreshed or analysed), judged by the drive
// type, path, drive and volume label it remembers from when its path was set.
//
// Not forced (raiseErrors false, the runs over all databases): only a folder on a fixed drive
// whose volume is present is processed. Every other folder is skipped without its drive being
// touched at all, so an empty card reader or a sleeping network share is never woken.
//
// Forced (raiseErrors true): a present folder is processed, and an absent one raises its
// location error, an ETWDBException with one of these messages:
//   drive type 0 or 1                    "Unable to locate drive  -  " + drive
//   fixed, CD-ROM or RAM disk            "Unable to locate \r\n" + path
//   remote                               "Unable to locate remote folder \r\n" + path
//   removable                            "Please insert disk containing \r\n" + path + "\r\n"
//                                        + "to your " + drive + " drive and try again."
// A drive type above 6 is skipped in both kinds of run.
//
// Present means: the drive holds the remembered volume (fixed); the drive holds the remembered
// volume and the folder's own directory exists, since another medium may carry the same label
// (removable, CD-ROM, RAM disk); the directory exists (remote).
//
// Returns true to process the folder, false to skip it silently.
bool CheckRootPresence(const TTWRootNode& root, bool raiseErrors);

// Whether the drive holds the medium the cataloged folder remembers, as present is meant above,
// touching nothing but that drive; true for a drive type that remembers no medium (unknown, or
// above 6), which no presence check could process and so no scan could have seen.
bool HoldsCatalogedMedium(const TTWRootNode& root);

} // namespace qv
