/*
 * Takes a non-blocking exclusive flock on <directory>/<name>.lock and keeps the descriptor until
 * Release. The lock ends when the descriptor closes, so a holder that dies frees it.
 */
#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::string InstanceLock::RuntimeDirectory()
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (dir && *dir && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode)) return dir;
    return "/tmp";
}

bool InstanceLock::Acquire(const std::string& name, const std::string& directory, std::string* reason)
{
    // Any lock this object already holds is released first.
    Release();
    std::string path = directory;
    if (path.empty() || path.back() != '/') path += '/';
    path += name + ".lock";

    // Read-only is enough for flock, and lets a lock file made by another user be opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        if (reason) *reason = std::strerror(errno);
        return false;
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (reason) *reason = err == EWOULDBLOCK ? "held by another instance" : std::strerror(err);
        return false;
    }
    m_Fd = fd;
    m_Path = path;
    return true;
}

void InstanceLock::Release()
{
    if (m_Fd < 0) return;
    ::flock(m_Fd, LOCK_UN);
    ::close(m_Fd);
    m_Fd = -1;
}
