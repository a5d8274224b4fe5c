#pragma once

#include "platform/DateTime.h"

#include <string>

// Application-wide values, set once when the program starts and only read afterwards.
namespace gWorldGlobal {

inline std::string ExeDir;  // folder of the program file, lower-cased, ending in a backslash
inline std::string AppName; // program file name without folder and extension, lower-cased
// Folder of the program's own files (settings, catalog list, ignore list), where the open and
// save dialogs start; ending in a backslash, or empty when there is none.
inline std::string HomeDir;
inline std::string IniPath; // HomeDir + AppName + ".ini"

inline std::string ProductName = "Brelland";
inline std::string ProductVersion = "v 1.0";
inline std::string FileVersion = "1.0.0.0";
inline std::string Website;
inline std::string LegalCopyright;
inline TDateTime VersionDate = 0;

inline constexpr char AboutPictureText[] = "图在这里!!!     ";

// Computes the values for a program file given by its drive path (C:\...) whose own files lie in
// homeDir (a drive path); without one they lie beside the program file, as for the tests and
// tools that run the window over a folder of their own. Values that its version block lacks,
// or all of them when it has none, get their defaults.
void Initialize(const std::string& programPath, const std::string& homeDir = {});

// Initialize for the running program file and its home folder (see qv::ProgramHomeHostPath);
// beside the program file when no home folder can be found.
void InitializeForRunningProgram();

} // namespace gWorldGlobal
