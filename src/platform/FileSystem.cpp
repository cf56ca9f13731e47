#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

bool Failed(std::string* reason, int err)
{
    if (reason) *reason = std::strerror(err);
    return false;
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Mode of a new file: that of the file it replaces, else what open() would give.
mode_t NewFileMode(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool Match(const char* name, const char* pattern)
{
    for (; *pattern; ++pattern, ++name) {
        if (*pattern == '*') {
            while (pattern[1] == '*') ++pattern;
            for (const char* rest = name;; ++rest) {
                if (Match(rest, pattern + 1)) return true;
                if (!*rest) return false;
            }
        }
        if (!*name) return false;
        if (*pattern != '?' &&
            std::tolower(static_cast<unsigned char>(*pattern)) != std::tolower(static_cast<unsigned char>(*name)))
            return false;
    }
    return !*name;
}

}  // namespace

std::string CurrentDirectory()
{
    std::vector<char> buffer(256);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > 65536) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool ChangeDirectory(const std::string& path, std::string* reason)
{
    if (::chdir(path.c_str()) == 0) return true;
    return Failed(reason, errno);
}

bool MakeDirectory(const std::string& path, std::string* reason)
{
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    const int err = errno;
    if (err == EEXIST && IsDirectory(path)) return true;
    return Failed(reason, err);
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DirectoryOfFile(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MatchesPattern(const std::string& name, const std::string& pattern)
{
    if (pattern == "*.*") return true;
    if (pattern.size() >= 2 && pattern.back() == '.' && pattern[pattern.size() - 2] == '*')
        return name.find('.') == std::string::npos && Match(name.c_str(), pattern.substr(0, pattern.size() - 1).c_str());
    return Match(name.c_str(), pattern.c_str());
}

bool ListDirectory(const std::string& directory, const std::string& pattern, std::vector<DirectoryEntry>& entries,
                   std::string* reason)
{
    entries.clear();
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return Failed(reason, errno);
    std::string prefix = directory;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == ".." || !MatchesPattern(name, pattern)) continue;
        struct stat st {};
        if (::stat((prefix + name).c_str(), &st) != 0) continue;  // vanished or a dangling link
        DirectoryEntry entry;
        entry.name = name;
        entry.isDirectory = S_ISDIR(st.st_mode);
        entry.size = entry.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return true;
}

bool FreeDiskSpace(const std::string& path, uint64_t& bytesFree, std::string* reason)
{
    struct statvfs vfs {};
    if (::statvfs(path.c_str(), &vfs) != 0) return Failed(reason, errno);
    bytesFree = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* reason)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Failed(reason, errno);
    struct stat st {};
    const int statErr = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (statErr) {
        ::close(fd);
        return Failed(reason, statErr);
    }
    bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            bytes.clear();
            return Failed(reason, err);
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return true;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* reason)
{
    const std::string directory = DirectoryOfFile(path);
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return Failed(reason, errno);
    temp = name.data();

    const mode_t mode = NewFileMode(path);
    int err = 0;
    if (::fchmod(fd, mode) != 0 || !WriteAll(fd, static_cast<const uint8_t*>(data), size) || ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        return Failed(reason, err);
    }
    // Make the rename itself durable.
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::string HomeDirectory()
{
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        home = ".";
    }
    if (home.back() != '/') home += '/';
    return home;
}
