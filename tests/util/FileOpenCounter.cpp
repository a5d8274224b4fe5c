/*
 * Counts file opens in a folder from inotify events. The kernel queues them until Opens or Clear
 * calls Drain, which adds them to m_opens by name. Clear drains first, so earlier opens don't turn
 * up in the next count.
 */
#include "util/FileOpenCounter.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace qvtest {

FileOpenCounter::FileOpenCounter(const std::filesystem::path& folder)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0 || inotify_add_watch(m_fd, folder.c_str(), IN_OPEN) < 0)
        throw std::runtime_error("cannot watch " + folder.string());
}

FileOpenCounter::~FileOpenCounter()
{
    if (m_fd >= 0)
        close(m_fd);
}

std::map<std::string, int> FileOpenCounter::Opens()
{
    Drain();
    return m_opens;
}

void FileOpenCounter::Clear()
{
    Drain();
    m_opens.clear();
}

void FileOpenCounter::Drain()
{
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        // The descriptor is non-blocking, so an empty queue gives -1 and ends the loop.
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Opens of the folder itself (listing it) carry no name.
            if (event->len > 0 && !(event->mask & IN_ISDIR))
                ++m_opens[event->name];
            // Events vary in length, as len bytes of name follow the fixed header.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace qvtest
