#include "platform/HostPath.h"

#include "platform/AsciiText.h"
#include "platform/DriveTable.h"
#include "platform/FileName.h"

#include <cerrno>
#include <cstdlib>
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

enum class Folding {
    All,         // a component that matches nothing exactly takes the folded match
    FoldersOnly, // the same for the folders; the last component is taken as written
    None,        // every component is taken as written
};

// With `whole`, also what stat() tells of the host path, links followed; empty when it fails.
std::optional<std::string> Resolve(std::string_view drivePath, Folding folding, struct stat* whole = nullptr)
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
    const std::vector<std::string> parts = NormalisedComponents(drivePath.substr(drive.size()), "\\/");

    // Most paths are written as they stand on disk: when the whole path leads somewhere, every
    // component matched exactly, and one system call tells it.
    std::string host = entry->hostRoot;
    for (const std::string& part : parts)
        host = Join(host, part);
    struct stat st
    {
    };
    if (stat(host.c_str(), &st) == 0) {
        if (table->HasPseudoFileSystems() && table->OnPseudoFileSystem(st.st_dev))
            return std::nullopt;
        if (whole)
            *whole = st;
        return host;
    }

    host = entry->hostRoot;
    std::size_t found = host.size(); // the part of host that exists
    bool matching = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string next = Join(host, part);
        const bool fold = folding == Folding::All || (folding == Folding::FoldersOnly && i + 1 < parts.size());
        if (matching && lstat(next.c_str(), &st) != 0) {
            if (const auto folded = fold ? FoldedMatch(host, part) : std::nullopt)
                next = Join(host, *folded);
            else
                matching = false;
        }
        host = std::move(next);
        if (matching)
            found = host.size();
    }
    if (table->HasPseudoFileSystems()) {
        if (stat(host.substr(0, found).c_str(), &st) == 0 && table->OnPseudoFileSystem(st.st_dev))
            return std::nullopt;
    }
    if (whole && stat(host.c_str(), whole) != 0)
        return std::nullopt;
    return host;
}

// True when path lies strictly below folder, both host paths without a trailing slash (but "/").
bool BelowFolder(std::string_view path, std::string_view folder)
{
    if (path.substr(0, folder.size()) != folder)
        return false;
    if (folder.back() == '/') // the host's own root
        return path.size() > folder.size();
    return path.size() > folder.size() + 1 && path[folder.size()] == '/';
}

std::string WithoutTrailingSlash(std::string path)
{
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::optional<std::string> ToHostPath(std::string_view drivePath)
{
    return Resolve(drivePath, Folding::All);
}

std::optional<std::string> ToHostPath(std::string_view drivePath, struct stat& st)
{
    return Resolve(drivePath, Folding::All, &st);
}

std::optional<std::string> ToExactHostPath(std::string_view drivePath)
{
    return Resolve(drivePath, Folding::None);
}

std::optional<std::string> ToHostPathForWriting(std::string_view drivePath)
{
    return Resolve(drivePath, Folding::FoldersOnly);
}

PlaceInFolder FindPlaceInFolder(std::string_view drivePath, std::string_view folderDrivePath)
{
    PlaceInFolder place;
    const auto path = ToExactHostPath(drivePath);
    const auto folder = ToExactHostPath(folderDrivePath);
    if (!path || !folder)
        return place;
    const std::string file = WithoutTrailingSlash(*path);
    const std::string top = WithoutTrailingSlash(*folder);
    if (!BelowFolder(file, top))
        return place;
    // The folder that holds the file and the cataloged folder, each with every link followed as
    // it stands now: a folder swapped for a link to elsewhere leads out.
    const std::size_t slash = file.rfind('/');
    auto holder = RealPath(slash == 0 ? std::string("/") : file.substr(0, slash));
    const bool holderMissing = !holder && (errno == ENOENT || errno == ENOTDIR);
    auto realTop = RealPath(top);
    if (!holder || !realTop) {
        if (holderMissing || (!realTop && (errno == ENOENT || errno == ENOTDIR)))
            place.kind = PlaceInFolder::Missing;
        return place;
    }
    if (*holder != *realTop && !BelowFolder(*holder, *realTop))
        return place;
    place.kind = PlaceInFolder::Inside;
    place.holder = std::move(*holder);
    place.top = std::move(*realTop);
    place.name = file.substr(slash + 1);
    return place;
}

std::optional<std::string> RealFolderPath(std::string_view folderDrivePath)
{
    const auto host = ToExactHostPath(folderDrivePath);
    if (!host)
        return std::nullopt;
    auto real = RealPath(*host);
    struct stat st
    {
    };
    if (!real || stat(real->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return real;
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

std::optional<std::string> RealPath(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return std::nullopt;
    std::string out(real);
    std::free(real);
    return out;
}

} // namespace qv
