#pragma once
// Single-instance marker: an exclusive flock on a lock file named after the instance name in the
// runtime directory. The first process to take it holds it until it releases it or exits; every
// other opener (another process, or another InstanceLock in this one) sees it held.

#include <string>

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock "<directory>/<name>.lock"; false when another holder has it or the file
    // cannot be opened (reason says which).
    bool Acquire(const std::string& name, const std::string& directory = RuntimeDirectory(),
                 std::string* reason = nullptr);
    void Release();
    bool IsHeld() const { return m_Fd >= 0; }
    const std::string& GetPath() const { return m_Path; }

    // $XDG_RUNTIME_DIR when it names a directory, else /tmp.
    static std::string RuntimeDirectory();

private:
    int m_Fd = -1;
    std::string m_Path;
};
