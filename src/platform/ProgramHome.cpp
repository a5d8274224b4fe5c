#include "platform/ProgramHome.h"

#include "platform/DescriptorWrite.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace qv {

namespace {

namespace fs = std::filesystem;

// The bytes of the smallest file the program keeps in its home folder: an empty ignore list
// (quorvane.qvs).
constexpr std::size_t kSmallestFileBytes = 20;

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string AccountHome()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

std::string AsFolder(const fs::path& path)
{
    std::string text = path.lexically_normal().string();
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

} // namespace

std::string ProgramHomeHostPath()
{
    const std::string own = Variable("QUORVANE_HOME");
    if (!own.empty()) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(own, ec);
        return ec ? std::string() : AsFolder(absolute);
    }
    // A relative data folder is invalid by the desktop's rules and is passed over.
    const std::string data = Variable("XDG_DATA_HOME");
    if (!data.empty() && data.front() == '/')
        return AsFolder(fs::path(data) / "quorvane");
    std::string home = Variable("HOME");
    if (home.empty() || home.front() != '/')
        home = AccountHome();
    if (home.empty() || home.front() != '/')
        return {};
    return AsFolder(fs::path(home) / ".local/share/quorvane");
}

bool MakeProgramHome(const std::string& hostPath)
{
    if (hostPath.empty())
        return false;
    std::error_code ec;
    fs::create_directories(hostPath, ec);
    return fs::is_directory(hostPath, ec);
}

std::string ProgramHomeProblem(const std::string& hostPath)
{
    const auto reason = [](int error) { return std::system_category().message(error); };
    if (hostPath.empty())
        return reason(ENOENT);
    std::error_code made;
    fs::create_directories(hostPath, made);
    std::error_code ec;
    if (!fs::is_directory(hostPath, ec)) {
        // A plain file where the folder should be: the library says it exists.
        if (made && made != std::errc::file_exists)
            return reason(made.value());
        return reason(ENOTDIR);
    }
    // Permissions alone do not tell (a read-only file system, an administrator's account): try.
    // A full disk still takes an empty file, so the try writes as much as the smallest file the
    // program keeps there, and makes sure it reached the disk.
    std::string probe = AsFolder(hostPath) + ".quorvane-XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0)
        return reason(errno);
    int error = 0;
    if (!WriteAll(fd, std::string(kSmallestFileBytes, '\n')) || fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    unlink(probe.c_str());
    return error == 0 ? std::string() : reason(error);
}

} // namespace qv
