#pragma once
// Files and directories as the system uses them: the current directory, directory creation and
// listing with wildcard patterns, free disk space, whole-file reads and atomic whole-file writes.
// Every failure is returned with a one-line reason: the operating system's error text, without
// the path (callers name the file in their own messages).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The process's current directory (no trailing slash); empty when it cannot be read.
std::string CurrentDirectory();
bool ChangeDirectory(const std::string& path, std::string* reason = nullptr);
// True when path is a directory after the call (made now or already there).
bool MakeDirectory(const std::string& path, std::string* reason = nullptr);
// The same, making the missing parent directories first.
bool MakeDirectories(const std::string& path, std::string* reason = nullptr);
// Makes a directory that did not exist: false when it was there already (existed set) or cannot be
// made. Two processes asking for the same name never both succeed.
bool MakeNewDirectory(const std::string& path, bool& existed, std::string* reason = nullptr);

bool IsDirectory(const std::string& path);
// The directory part of a file path, with its trailing slash ("./" for a bare file name).
std::string DirectoryOfFile(const std::string& path);
bool FileExists(const std::string& path);

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
    uint64_t size = 0;  // bytes; 0 for directories
};

// Wildcard match as the system's patterns mean it: '*' any run of characters, '?' one character,
// letters compared without case; a pattern ending in "." ("*.") matches names without a dot, and
// "*.*" matches every name.
bool MatchesPattern(const std::string& name, const std::string& pattern);

// The entries of directory whose names match pattern, sorted by name; ".", ".." and our temporary
// files are never listed.
bool ListDirectory(const std::string& directory, const std::string& pattern, std::vector<DirectoryEntry>& entries,
                   std::string* reason = nullptr);

// Bytes available to this user on the volume that holds path.
bool FreeDiskSpace(const std::string& path, uint64_t& bytesFree, std::string* reason = nullptr);

// Opens path for reading without ever blocking: only a regular file is accepted; a directory, FIFO,
// device or socket is refused with its reason. Returns the descriptor (and the size the file has
// now), or -1.
int OpenRegularFile(const std::string& path, uint64_t& size, std::string* reason = nullptr);
// The same as a stdio stream, or null.
std::FILE* OpenRegularFileStream(const std::string& path, std::string* reason = nullptr);

// Reads the whole file into bytes: as many as it had when it was opened (a file that keeps growing
// is not read forever).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* reason = nullptr);

// The name every temporary file of ours has (".morvax-<process id>-" and six characters, whatever
// the target's name; older ones lack the process id): never listed as data, never counted in a
// run's size. A process that makes a temporary in a directory first removes there the temporaries
// of processes that no longer exist (a kill between making and renaming one leaves it behind).
bool IsTemporaryFileName(const std::string& name);

// A file written as a whole. The bytes go to a temporary file beside the target that has no name
// while it is written; Commit flushes it to disk, names it as a temporary of this process and puts
// it in place of the target in one rename. Until then, and on any failure, the target stays as it was.
// A symbolic link is followed: the file it points to is replaced and the link stays. A target that
// exists and is not a regular file, and a link loop, are refused.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    // An uncommitted file is dropped.
    ~AtomicFileWriter();

    bool Open(const std::string& path, std::string* reason = nullptr);
    // The first failure is kept and reported by Commit.
    bool Write(const void* data, size_t size);
    bool Commit(std::string* reason = nullptr);
    void Abandon();

private:
    int m_Fd = -1;
    std::string m_Target;     // the file that is replaced (links resolved)
    std::string m_TempPath;   // the temporary's name when it has one
    int m_Error = 0;
};

// Gives a file a new name in the same file system (an existing file of that name is replaced).
bool RenameFile(const std::string& from, const std::string& to, std::string* reason = nullptr);

// An AtomicFileWriter for libraries that open the file themselves: the temporary has a name of ours
// (IsTemporaryFileName) in the target's directory, written by descriptor or by its path; Commit
// flushes it and renames it over the target (links followed, as AtomicFileWriter does). Destroyed
// uncommitted, it is removed and the target is left as it was.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&& other) noexcept;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Makes the temporary file beside path (with the mode of the file it replaces).
    bool Create(const std::string& path, std::string* reason = nullptr);
    int Descriptor() const { return m_Fd; }
    const std::string& TemporaryPath() const { return m_TemporaryPath; }
    const std::string& Path() const { return m_Path; }
    // Flushes the temporary file, renames it over path and makes the rename durable.
    bool Commit(std::string* reason = nullptr);
    // Removes the temporary file (also done by the destructor when not committed).
    void Discard();

private:
    std::string m_Path;
    std::string m_TemporaryPath;
    int m_Fd = -1;
};

// Writes the file as a whole through an AtomicFileWriter. On any failure path is left as it was.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* reason = nullptr);
inline bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                                std::string* reason = nullptr)
{
    return WriteFileAtomically(path, bytes.data(), bytes.size(), reason);
}

// The user's home directory with a trailing slash ("$HOME/", else the password database's entry).
std::string HomeDirectory();
