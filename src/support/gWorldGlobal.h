#pragma once

#include "platform/DateTime.h"

#include <string>

// Application-wide values, set once when the program starts and only read afterwards.
namespace gWorldGlobal {

inline std::string ExeDir;  // folder of the program file, lower-cased, ending in a backslash
inline std::string AppName; // program file name without folder and extension, lower-cased
inline std::string IniPath; // ExeDir + AppName + ".ini"

inline std::string ProductName = "Brelland";
inline std::string ProductVersion = "v 1.0";
inline std::string FileVersion = "1.0.0.0";
inline std::string Website;
inline std::string LegalCopyright;
inline TDateTime VersionDate = 0;

inline constexpr char AboutPictureText[] = "图在这里!!!     ";

// Computes the values for a program file given by its drive path (C:\...). Values that its
// version block lacks, or all of them when it has none, get their defaults.
void Initialize(const std::string& programPath);

// Initialize for the running program file.
void InitializeForRunningProgram();

} // namespace gWorldGlobal
