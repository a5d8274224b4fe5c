/*
 * Starts an rclone daemon that serves a source folder through FUSE, and takes the mount down when
 * the object dies. The constructor checks the FUSE device, then the program, then mounts and polls
 * the file system type; the first step that fails leaves its reason and ends the attempt. The
 * commands go through the shell, so both paths are quoted.
 */
#include "util/RcloneMount.h"

#include <chrono>
#include <cstdlib>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <thread>
#include <unistd.h>

namespace qvtest {

namespace {

bool OnFuse(const std::filesystem::path& folder)
{
    struct statfs fs
    {
    };
    return statfs(folder.c_str(), &fs) == 0 && static_cast<unsigned long>(fs.f_type) == FUSE_SUPER_MAGIC;
}

// A quote inside the path closes the string, adds an escaped quote and opens it again: a'b becomes
// 'a'\''b'.
std::string Quoted(const std::filesystem::path& path)
{
    std::string out = "'";
    for (const char c : path.string())
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

RcloneMount::RcloneMount(const std::filesystem::path& source, const std::filesystem::path& mountPoint)
    : m_mountPoint(mountPoint)
{
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        m_why = "/dev/fuse is missing or not usable";
        return;
    }
    if (std::system("command -v rclone >/dev/null 2>&1") != 0) {
        m_why = "rclone is not installed";
        return;
    }
    std::filesystem::create_directories(source);
    std::filesystem::create_directories(mountPoint);
    // No directory cache, so that what a test changes through the mount is seen at once.
    const std::string command = "rclone mount -q --config /dev/null --dir-cache-time 0s --daemon " + Quoted(source) +
                                " " + Quoted(mountPoint) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        m_why = "rclone could not mount (no FUSE permission?)";
        return;
    }
    // The mount may show up only after the command returns, so this waits up to 200 * 25 ms = 5
    // seconds.
    for (int i = 0; i < 200 && !OnFuse(mountPoint); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    m_mounted = OnFuse(mountPoint);
    if (!m_mounted)
        m_why = "the rclone mount did not come up";
}

RcloneMount::~RcloneMount()
{
    if (!m_mounted)
        return;
    // The daemon ends when its mount goes.
    if (std::system(("fusermount3 -u " + Quoted(m_mountPoint) + " >/dev/null 2>&1").c_str()) != 0)
        umount2(m_mountPoint.c_str(), MNT_DETACH);
    // Waits, again for at most 5 seconds, until the folder is no longer on FUSE.
    for (int i = 0; i < 200 && OnFuse(m_mountPoint); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

} // namespace qvtest
