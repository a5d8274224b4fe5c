#include "platform/HostPath.h"

#include "platform/AsciiText.h"
#include "platform/DriveTable.h"
#include "platform/FileName.h"

#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace qv {

namespace {

// Splits on any of the separators and applies "." and ".." without climbing above the start.
std::vector<std::string> NormalisedComponents(std::string_view path, std::string_view separators)
{
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t j = path.find_first_of(separators, i);
        if (j == std::string_view::npos)
            j = path.size();
        const std::string_view part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        i = j + 1;
    }
    return parts;
}

// The first name in folder (in ASCII-folded, then byte order) equal to name with ASCII folding.
std::optional<std::string> FoldedMatch(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* e = readdir(dir)) {
        const std::string_view candidate = e->d_name;
        if (!SameTextAscii(candidate, name))
            continue;
        if (!best || CompareTextAscii(candidate, *best) < 0 ||
            (CompareTextAscii(candidate, *best) == 0 && candidate < *best))
            best = std::string(candidate);
    }
    closedir(dir);
    return best;
}

std::string Join(const std::string& folder, const std::string& name)
{
    std::string out = folder;
    if (out.back() != '/')
        out += '/';
    out += name;
    return out;
}

} // namespace

std::optional<std::string> ToHostPath(std::string_view drivePath)
{
    if (drivePath.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::string drive = ExtractFileDrive(drivePath);
    const auto table = CurrentDriveTable();
    const DriveEntry* entry = nullptr;
    if (drive.size() == 2 && drive[1] == ':')
        entry = table->FindLetter(drive[0]);
    else if (IsUncPath(drive))
        entry = table->FindUncShare(drive);
    if (entry)
        NoteDriveAccess(entry->letter);
    if (!entry || !entry->present)
        return std::nullopt;

    std::string host = entry->hostRoot;
    std::size_t found = host.size(); // the part of host that exists
    bool matching = true;
    for (const std::string& part : NormalisedComponents(drivePath.substr(drive.size()), "\\/")) {
        std::string next = Join(host, part);
        struct stat st
        {
        };
        if (matching && lstat(next.c_str(), &st) != 0) {
            if (const auto folded = FoldedMatch(host, part))
                next = Join(host, *folded);
            else
                matching = false;
        }
        host = std::move(next);
        if (matching)
            found = host.size();
    }
    if (table->HasPseudoFileSystems()) {
        struct stat st
        {
        };
        if (stat(host.substr(0, found).c_str(), &st) == 0 && table->OnPseudoFileSystem(st.st_dev))
            return std::nullopt;
    }
    return host;
}

bool LiesInsideFolder(std::string_view drivePath, std::string_view folderDrivePath)
{
    const auto path = ToHostPath(drivePath);
    const auto folder = ToHostPath(folderDrivePath);
    if (!path || !folder)
        return false;
    std::string_view prefix = *folder;
    if (prefix.size() > 1 && prefix.back() == '/')
        prefix.remove_suffix(1);
    const std::string_view inner = *path;
    if (inner.substr(0, prefix.size()) != prefix)
        return false;
    if (prefix.back() == '/') // the host's own root
        return inner.size() > prefix.size();
    return inner.size() > prefix.size() + 1 && inner[prefix.size()] == '/';
}

bool IsDriveRoot(std::string_view drivePath)
{
    const std::string drive = ExtractFileDrive(drivePath);
    return !drive.empty() && NormalisedComponents(drivePath.substr(drive.size()), "\\/").empty();
}

std::optional<std::string> ToDrivePath(std::string_view hostPath)
{
    if (hostPath.empty() || hostPath[0] != '/' || hostPath.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::vector<std::string> parts = NormalisedComponents(hostPath, "/");
    std::string normal;
    for (const std::string& part : parts) {
        if (part.find('\\') != std::string::npos)
            return std::nullopt;
        normal += '/';
        normal += part;
    }
    if (normal.empty())
        normal.push_back('/');
    const auto table = CurrentDriveTable();
    const DriveEntry* entry = table->FindHostPath(normal);
    if (!entry)
        return std::nullopt;
    std::string rest = entry->hostRoot == "/" ? normal.substr(1) : normal.substr(entry->hostRoot.size());
    if (!rest.empty() && rest[0] == '/')
        rest.erase(0, 1);
    for (char& c : rest)
        if (c == '/')
            c = '\\';
    return std::string(1, entry->letter) + ":\\" + rest;
}

} // namespace qv
