#pragma once
// Files and directories as the system uses them: the current directory, directory creation and
// listing with wildcard patterns, free disk space, whole-file reads and atomic whole-file writes.
// Every failure is returned with a one-line reason: the operating system's error text, without
// the path (callers name the file in their own messages).

#include <cstdint>
#include <string>
#include <vector>

// The process's current directory (no trailing slash); empty when it cannot be read.
std::string CurrentDirectory();
bool ChangeDirectory(const std::string& path, std::string* reason = nullptr);
// True when path is a directory after the call (made now or already there).
bool MakeDirectory(const std::string& path, std::string* reason = nullptr);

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

// The entries of directory whose names match pattern, sorted by name; "." and ".." are never listed.
bool ListDirectory(const std::string& directory, const std::string& pattern, std::vector<DirectoryEntry>& entries,
                   std::string* reason = nullptr);

// Bytes available to this user on the volume that holds path.
bool FreeDiskSpace(const std::string& path, uint64_t& bytesFree, std::string* reason = nullptr);

// Reads the whole file into bytes.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* reason = nullptr);

// Writes the file as a whole: the bytes go to a temporary file in the same directory, which is
// flushed to disk and then renamed over path. On any failure path is left as it was.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* reason = nullptr);
inline bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                                std::string* reason = nullptr)
{
    return WriteFileAtomically(path, bytes.data(), bytes.size(), reason);
}

// The user's home directory with a trailing slash ("$HOME/", else the password database's entry).
std::string HomeDirectory();
