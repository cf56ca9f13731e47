/*
 * Wraps POSIX file calls so that each one returns success, or a descriptor, and on failure fills
 * the optional reason with strerror text through Failed. Whole-file replacement goes through a
 * temporary beside the link-resolved target. AtomicFileWriter prefers an unnamed O_TMPFILE file
 * and names it only at Commit, while ReplacingFile always makes a named one with mkostemp. Both
 * fsync the file, rename it over the target and fsync the directory. Temporary names carry the
 * writer's pid, so TemporaryStem can first sweep leftovers of dead processes (once per directory
 * per process), and IsTemporaryFileName hides them from ListDirectory.
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <signal.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace {

// Stores strerror(err) only when the caller asked for a reason, and always answers false so that
// failure paths can return it directly.
bool Failed(std::string* reason, int err)
{
    if (reason) *reason = std::strerror(err);
    return false;
}

// Loops because write may accept fewer bytes than asked; EINTR retries, and any other error
// returns false with errno still set for the caller to read.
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
    // An existing target keeps its permission, setuid/setgid and sticky bits. The umask can only
    // be read by setting it, so it is set to 0 and put straight back; a mask of 022 gives 0666 &
    // ~022 = 0644.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

constexpr char kNotARegularFile[] = "Not a regular file";
constexpr char kTemporaryPrefix[] = ".morvax-";
// sizeof counts the terminating null, hence minus one: the prefix is 8 characters.
constexpr size_t kTemporaryPrefixLength = sizeof kTemporaryPrefix - 1;
constexpr size_t kTemporaryRandom = 6;

// The process id in a temporary's name ".morvax-<pid>-XXXXXX"; 0 for a name without one (written
// before names said their writer) or for a name that is not ours.
pid_t TemporaryFileWriter(const std::string& name)
{
    // Example: ".morvax-1234-aB3xYz" has its first dash after the prefix at index 12, four digits
    // before it and size 12 + 1 + 6 = 19, so it yields 1234.
    if (name.compare(0, kTemporaryPrefixLength, kTemporaryPrefix) != 0) return 0;
    const size_t dash = name.find('-', kTemporaryPrefixLength);
    // Rejects an empty pid (a dash right after the prefix), more than nine digits (so the value
    // stays below 10^9), and a tail of anything but exactly six characters.
    if (dash == std::string::npos || dash == kTemporaryPrefixLength || dash > kTemporaryPrefixLength + 9 ||
        name.size() != dash + 1 + kTemporaryRandom)
        return 0;
    pid_t pid = 0;
    for (size_t i = kTemporaryPrefixLength; i < dash; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

// Removes, once per process and directory, the temporaries that processes which no longer exist
// left there (killed between creating and renaming them). Those of live processes stay.
void SweepTemporariesOfEndedProcesses(const std::string& directory)
{
    // The set records directories already swept and the mutex guards it across threads; insert
    // fails for a repeat, so only the first caller per directory string scans. Two spellings of
    // one directory are swept separately.
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!swept.insert(directory).second) return;
    }
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t writer = TemporaryFileWriter(entry->d_name);
        // kill with signal 0 only probes: ESRCH means no such process, while EPERM (alive but
        // owned by another user) leaves the file. This process's own temporaries are skipped
        // because they may be in use.
        if (writer > 0 && writer != ::getpid() && ::kill(writer, 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// The start of the name of a temporary of this process in directory; a random part follows.
std::string TemporaryStem(const std::string& directory)
{
    // The returned stem ends in '-', so six more characters complete a name that
    // TemporaryFileWriter accepts.
    SweepTemporariesOfEndedProcesses(directory);
    return directory + kTemporaryPrefix + std::to_string(::getpid()) + "-";
}

std::string RandomName(size_t length)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One engine, seeded once per process. The upper bound is sizeof minus 2 because sizeof
    // includes the null, giving indexes 0..61 over the 62 letters and digits.
    static std::mt19937 engine(std::random_device{}());
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string name;
    for (size_t i = 0; i < length; ++i) name += kLetters[pick(engine)];
    return name;
}

// The file that path names after its symbolic links are followed (it need not exist); a loop is
// refused with its reason.
bool ResolveLinks(const std::string& path, std::string& target, std::string* reason)
{
    // A chain of more than 40 links is treated as a loop and answered with ELOOP.
    constexpr int kMaxLinks = 40;
    target = path;
    for (int links = 0;; ++links) {
        struct stat st {};
        // A missing final component is not an error: the current target is where the new file will
        // be made. Any other lstat failure is reported.
        if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT || Failed(reason, errno);
        if (!S_ISLNK(st.st_mode)) return true;
        if (links == kMaxLinks) return Failed(reason, ELOOP);
        // Sized from the link's st_size (255 when that is 0), plus one byte.
        std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(target.c_str(), buffer.data(), buffer.size());
        if (n < 0) return Failed(reason, errno);
        const std::string link(buffer.data(), static_cast<size_t>(n));
        // A relative link is resolved against the directory holding the link, so /data/a -> b
        // gives /data/b, which the next pass examines.
        target = link[0] == '/' ? link : DirectoryOfFile(target) + link;
    }
}

bool Match(const char* name, const char* pattern)
{
    // Recursive glob. On '*' (runs of stars collapsed), the rest of the pattern is tried at every
    // suffix of name, the empty one included; otherwise one character is consumed, with '?'
    // matching any. "*.txt" matches "A.TXT" because letters compare without case.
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
    // The pattern is used up, so it matches only when the name is too.
    return !*name;
}

}  // namespace

std::string CurrentDirectory()
{
    // getcwd fails with ERANGE on a short buffer, so the size doubles from 256 and is tried up to
    // 131072 bytes before giving up with an empty string. Any other error also gives an empty
    // string.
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
    // An existing directory counts as success, but EEXIST for a file of that name is still a
    // failure.
    if (err == EEXIST && IsDirectory(path)) return true;
    return Failed(reason, err);
}

bool MakeDirectories(const std::string& path, std::string* reason)
{
    // Trailing slashes are dropped (a lone "/" is kept) so that rfind finds the parent's slash:
    // "a/b/c/" gives parent "a/b".
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    // A parent that exists, as whatever it is, leaves the answer to the directory itself.
    struct stat st {};
    // slash > 0 leaves out the root parent of "/x". Parents are made top down by recursion; one
    // that stat finds, of any type, is left alone, and MakeDirectory then reports the real
    // problem.
    if (slash != std::string::npos && slash > 0) {
        const std::string parent = trimmed.substr(0, slash);
        if (::stat(parent.c_str(), &st) != 0 && !MakeDirectories(parent, reason)) return false;
    }
    return MakeDirectory(path, reason);
}

bool MakeNewDirectory(const std::string& path, bool& existed, std::string* reason)
{
    existed = false;
    // Unlike MakeDirectory, EEXIST is a failure here, and mkdir's all-or-nothing creation lets
    // only one of two racing callers get true.
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    const int err = errno;
    existed = err == EEXIST;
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
    // Keeps the slash, so callers can append a name directly: "/a/b.txt" gives "/a/", and "b.txt"
    // gives "./".
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MatchesPattern(const std::string& name, const std::string& pattern)
{
    // "*.*" accepts every name, even one without a dot. A pattern ending in "*." requires a
    // dotless name and matches it against the pattern without its final dot, so "*." becomes "*".
    if (pattern == "*.*") return true;
    if (pattern.size() >= 2 && pattern.back() == '.' && pattern[pattern.size() - 2] == '*')
        return name.find('.') == std::string::npos && Match(name.c_str(), pattern.substr(0, pattern.size() - 1).c_str());
    return Match(name.c_str(), pattern.c_str());
}

bool ListDirectory(const std::string& directory, const std::string& pattern, std::vector<DirectoryEntry>& entries,
                   std::string* reason)
{
    // Cleared first, so entries is empty when the directory cannot be opened.
    entries.clear();
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return Failed(reason, errno);
    std::string prefix = directory;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == ".." || IsTemporaryFileName(name) || !MatchesPattern(name, pattern)) continue;
        struct stat st {};
        if (::stat((prefix + name).c_str(), &st) != 0) continue;  // vanished or a dangling link
        DirectoryEntry entry;
        entry.name = name;
        entry.isDirectory = S_ISDIR(st.st_mode);
        entry.size = entry.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // readdir order is unspecified, so entries are sorted by byte comparison of names, which puts
    // uppercase before lowercase.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return true;
}

bool FreeDiskSpace(const std::string& path, uint64_t& bytesFree, std::string* reason)
{
    struct statvfs vfs {};
    if (::statvfs(path.c_str(), &vfs) != 0) return Failed(reason, errno);
    // f_bavail counts the blocks available to unprivileged users, in units of f_frsize, hence the
    // product.
    bytesFree = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return true;
}

int OpenRegularFile(const std::string& path, uint64_t& size, std::string* reason)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Failed(reason, errno);
        return -1;
    }
    struct stat st {};
    // A directory gets EISDIR so that its reason names it; other non-regular types fall through to
    // the fixed text.
    const int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (err || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (err) Failed(reason, err);
        else if (reason) *reason = kNotARegularFile;
        return -1;
    }
    // Regular files never block; reads go on as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = static_cast<uint64_t>(st.st_size);
    return fd;
}

std::FILE* OpenRegularFileStream(const std::string& path, std::string* reason)
{
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, size, reason);
    if (fd < 0) return nullptr;
    // On success the stream owns fd. On failure the reason is taken before close so that close
    // cannot change errno first.
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        Failed(reason, errno);
        ::close(fd);
    }
    return file;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* reason)
{
    bytes.clear();
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, size, reason);
    if (fd < 0) return false;
    // A file larger than the memory there is (a sparse one, say) is refused, not a crash.
    const uint64_t memory = static_cast<uint64_t>(::sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(::sysconf(_SC_PAGE_SIZE));
    try {
        // Throwing bad_alloc lets the too-large check share one handler with a real allocation
        // failure, both answering ENOMEM.
        if (size > memory) throw std::bad_alloc();
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::exception&) {
        ::close(fd);
        return Failed(reason, ENOMEM);
    }
    size_t done = 0;
    // Reads at most the size seen at open. Short reads continue and EINTR retries; an early end of
    // file means the file shrank, so bytes is trimmed to what arrived.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n == 0) break;  // it became shorter meanwhile
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            bytes.clear();
            return Failed(reason, err);
        }
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    ::close(fd);
    return true;
}

bool IsTemporaryFileName(const std::string& name)
{
    // Accepts the older form, the prefix plus six characters with no pid (14 characters in all),
    // or any name from which TemporaryFileWriter parses a pid above 0.
    return (name.size() == kTemporaryPrefixLength + kTemporaryRandom &&
            name.compare(0, kTemporaryPrefixLength, kTemporaryPrefix) == 0) ||
           TemporaryFileWriter(name) > 0;
}

AtomicFileWriter::~AtomicFileWriter()
{
    Abandon();
}

void AtomicFileWriter::Abandon()
{
    // Closing alone discards an unnamed O_TMPFILE file; a named temporary is also unlinked. Both
    // fields are reset, so repeat calls do nothing.
    if (m_Fd >= 0) ::close(m_Fd);
    m_Fd = -1;
    if (!m_TempPath.empty()) ::unlink(m_TempPath.c_str());
    m_TempPath.clear();
}

bool AtomicFileWriter::Open(const std::string& path, std::string* reason)
{
    // Reopening drops any earlier uncommitted file and clears the remembered write error.
    Abandon();
    m_Error = 0;
    if (!ResolveLinks(path, m_Target, reason)) return false;
    struct stat st {};
    // A missing target is allowed; an existing one must be a regular file.
    if (::stat(m_Target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) return Failed(reason, EISDIR);
        if (reason) *reason = kNotARegularFile;
        return false;
    }
    const std::string directory = DirectoryOfFile(m_Target);
    // An unnamed file in the target's directory: nothing to clean up after a kill.
    m_Fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (m_Fd < 0) {
        // File systems without unnamed files get a temporary of ours, named independently of the target.
        std::string name = TemporaryStem(directory) + std::string(kTemporaryRandom, 'X');
        // mkostemp replaces the trailing X's of name in place, so name holds the real path
        // afterwards.
        m_Fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_Fd < 0) return Failed(reason, errno);
        m_TempPath = name;
    }
    // The temporary is created with mode 0600 and takes the target's mode now, so the renamed file
    // keeps it.
    if (::fchmod(m_Fd, NewFileMode(m_Target)) != 0) {
        const int err = errno;
        Abandon();
        return Failed(reason, err);
    }
    return true;
}

bool AtomicFileWriter::Write(const void* data, size_t size)
{
    if (m_Fd < 0) return false;
    if (m_Error) return false;
    // Once an error is set, every later Write fails without writing; EIO is recorded when errno is
    // 0.
    if (!WriteAll(m_Fd, static_cast<const uint8_t*>(data), size)) m_Error = errno ? errno : EIO;
    return m_Error == 0;
}

bool AtomicFileWriter::Commit(std::string* reason)
{
    if (m_Fd < 0) return Failed(reason, EBADF);
    int err = m_Error;
    // fsync comes before the rename so the data is on disk before the target's name points at it.
    if (!err && ::fsync(m_Fd) != 0) err = errno;
    const std::string directory = DirectoryOfFile(m_Target);
    if (!err && m_TempPath.empty()) {
        // The unnamed file gets a name of ours, then takes the target's place.
        const std::string self = "/proc/self/fd/" + std::to_string(m_Fd);
        const std::string stem = TemporaryStem(directory);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = stem + RandomName(kTemporaryRandom);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                m_TempPath = name;
                break;
            }
            if (errno != EEXIST) {
                err = errno;
                break;
            }
        }
        if (!err && m_TempPath.empty()) err = EEXIST;
    }
    // The descriptor is closed either way, and close's own error counts only when none came
    // before.
    if (::close(m_Fd) != 0 && !err) err = errno;
    m_Fd = -1;
    // rename replaces the target in one step. On any error, Abandon removes the temporary and the
    // target is untouched.
    if (!err && ::rename(m_TempPath.c_str(), m_Target.c_str()) != 0) err = errno;
    if (err) {
        Abandon();
        return Failed(reason, err);
    }
    // Cleared so that the destructor's Abandon does not unlink the file now standing at the
    // target.
    m_TempPath.clear();
    // Make the rename itself durable.
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool RenameFile(const std::string& from, const std::string& to, std::string* reason)
{
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    return Failed(reason, errno);
}

ReplacingFile::~ReplacingFile()
{
    Discard();
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : m_Path(std::move(other.m_Path)), m_TemporaryPath(std::move(other.m_TemporaryPath)), m_Fd(other.m_Fd)
{
    other.m_TemporaryPath.clear();
    other.m_Fd = -1;
}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept
{
    if (this != &other) {
        // This object's own temporary is discarded before it takes over the other's.
        Discard();
        m_Path = std::move(other.m_Path);
        m_TemporaryPath = std::move(other.m_TemporaryPath);
        m_Fd = other.m_Fd;
        other.m_TemporaryPath.clear();
        other.m_Fd = -1;
    }
    return *this;
}

bool ReplacingFile::Create(const std::string& path, std::string* reason)
{
    Discard();
    if (!ResolveLinks(path, m_Path, reason)) return false;
    struct stat st {};
    if (::stat(m_Path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) return Failed(reason, EISDIR);
        if (reason) *reason = kNotARegularFile;
        return false;
    }
    // A library opens the file by name, so it needs one: ours, hidden from listings and run sizes.
    std::string name = TemporaryStem(DirectoryOfFile(m_Path)) + std::string(kTemporaryRandom, 'X');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return Failed(reason, errno);
    m_Fd = fd;
    m_TemporaryPath = name;
    if (::fchmod(fd, NewFileMode(m_Path)) != 0) {
        const int err = errno;
        Discard();
        return Failed(reason, err);
    }
    return true;
}

bool ReplacingFile::Commit(std::string* reason)
{
    if (m_Fd < 0) return Failed(reason, EBADF);
    int err = 0;
    // No write error is kept here, since callers write through Descriptor or TemporaryPath
    // themselves; only fsync, close and rename are checked.
    if (::fsync(m_Fd) != 0) err = errno;
    if (::close(m_Fd) != 0 && !err) err = errno;
    m_Fd = -1;
    if (!err && ::rename(m_TemporaryPath.c_str(), m_Path.c_str()) != 0) err = errno;
    if (err) {
        Discard();
        return Failed(reason, err);
    }
    // Cleared so that Discard in the destructor leaves the renamed file alone.
    m_TemporaryPath.clear();
    // Make the rename itself durable.
    const int dirFd = ::open(DirectoryOfFile(m_Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void ReplacingFile::Discard()
{
    if (m_Fd >= 0) ::close(m_Fd);
    m_Fd = -1;
    if (!m_TemporaryPath.empty()) ::unlink(m_TemporaryPath.c_str());
    m_TemporaryPath.clear();
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* reason)
{
    AtomicFileWriter writer;
    if (!writer.Open(path, reason)) return false;
    // Write's result needs no check here: the writer keeps the error, and Commit reports it and
    // drops the temporary.
    writer.Write(data, size);
    return writer.Commit(reason);
}

std::string HomeDirectory()
{
    std::string home;
    // A set, non-empty HOME wins, then the password entry, then "."; the appended slash makes the
    // last case "./".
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
