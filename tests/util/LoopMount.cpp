#include "util/LoopMount.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qvtest {

namespace {

// Runs a program with fixed arguments (no shell), its output discarded; true on exit code 0.
bool Run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    pid_t pid = 0;
    int rc = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (rc == 0)
        rc = posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (rc == 0)
        rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    // Only a signal may cut the wait short; any other failure (the child reaped elsewhere, say)
    // leaves its outcome unknown, which counts as failed. A child killed by a signal failed too.
    int status = 0;
    pid_t waited = 0;
    do
        waited = waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Tool(const char* name)
{
    for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
        const std::string p = std::string(dir) + name;
        if (access(p.c_str(), X_OK) == 0)
            return p;
    }
    return name;
}

} // namespace

LoopMount::LoopMount(const std::string& label)
{
    std::string templ = (std::filesystem::temp_directory_path() / "qvloop-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        return;
    m_folder = templ;
    m_mountPoint = m_folder / "mnt";
    const std::string image = (m_folder / "image").string();
    std::filesystem::create_directory(m_mountPoint);
    if (geteuid() != 0)
        return;
    m_mounted = Run({Tool("truncate"), "-s", "4M", image}) &&
                Run({Tool("mkfs.ext2"), "-q", "-F", "-L", label, image}) &&
                Run({Tool("mount"), "-o", "loop", image, m_mountPoint.string()});
}

LoopMount::~LoopMount()
{
    if (m_mounted && !Run({Tool("umount"), m_mountPoint.string()}))
        Run({Tool("umount"), "-l", m_mountPoint.string()});
    std::error_code ec;
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder, ec);
}

} // namespace qvtest
