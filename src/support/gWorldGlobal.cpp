/*
 * Computes the application-wide values at program start. Initialize sets the paths first, then the
 * built-in defaults, and last lets the version block of the program file replace them.
 * InitializeForRunningProgram finds the two paths for the real program and hands them to
 * Initialize.
 */
#include "support/gWorldGlobal.h"

#include "platform/AsciiText.h"
#include "platform/FileName.h"
#include "platform/HostPath.h"
#include "platform/ProgramFile.h"
#include "platform/ProgramHome.h"
#include "platform/VersionInfo.h"
#include "support/BuildSettings.h"
#include "support/gFuncs.h"

namespace gWorldGlobal {

namespace {

// The name up to the first occurrence of its extension; a name without extension stays whole.
std::string ProgramName(const std::string& fileName)
{
    const std::string extension = qv::ExtractFileExt(fileName);
    if (extension.empty())
        return qv::AsciiLowerCase(fileName);
    // "Photo.exe" becomes "photo": find returns 5, the position of the dot.
    return qv::AsciiLowerCase(fileName.substr(0, fileName.find(extension)));
}

} // namespace

void Initialize(const std::string& programPath, const std::string& homeDir)
{
    ExeDir = qv::AsciiLowerCase(qv::ExtractFilePath(programPath));
    AppName = ProgramName(qv::ExtractFileName(programPath));
    // A home folder is a Linux folder of the user's choosing: it keeps its case.
    if (homeDir.empty())
        HomeDir = ExeDir;
    else
        HomeDir = homeDir.back() == '\\' ? homeDir : homeDir + '\\';
    // Needs HomeDir and AppName, so it comes after both.
    IniPath = HomeDir + AppName + ".ini";

    // The defaults are assigned again here, so a second call does not keep values read from an
    // earlier program file.
    ProductName = "Brelland";
    ProductVersion = "v 1.0";
    FileVersion = "1.0.0.0";
    Website = qv::kDefaultWebsite;
    LegalCopyright.clear();
    VersionDate = 0;

    const qv::VersionInfo info(qv::ToHostPath(programPath).value_or(""));
    if (!info.HasVersionInfo())
        return;
    // An empty string from the block leaves the product name set above in place.
    ProductName = gFuncs::IfEmpty(ProductName, info.GetString("ProductName"));
    ProductVersion = gFuncs::IfEmpty(ProductVersion, info.ProductVersion());
    FileVersion = gFuncs::IfEmpty(ProductVersion, info.FileVersion());
    Website = gFuncs::IfEmpty(Website, info.GetString("Website"));
    LegalCopyright = gFuncs::IfEmpty(LegalCopyright, info.GetString("LegalCopyright"));
    VersionDate = info.FileDate();
}

void InitializeForRunningProgram()
{
    // An empty home, or one without a drive path, reaches Initialize as an empty string, which
    // makes it use the program's folder.
    const std::string home = qv::ProgramHomeHostPath();
    Initialize(qv::ToDrivePath(qv::RunningProgramHostPath()).value_or(""),
               home.empty() ? std::string() : qv::ToDrivePath(home).value_or(""));
}

} // namespace gWorldGlobal
