#include "platform/ProgramHome.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace qv {

namespace {

namespace fs = std::filesystem;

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

} // namespace qv
