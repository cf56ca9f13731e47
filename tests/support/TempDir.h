#pragma once
// A fresh directory for one test, removed with everything in it afterwards.

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

struct TempDir {
    TempDir() : path(std::filesystem::temp_directory_path() / ("morvax-" + std::to_string(::getpid()) + "-" + TestName()))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string operator/(const std::string& name) const { return (path / name).string(); }
    // With a trailing slash, as the system's directory strings are.
    std::string Directory() const { return path.string() + "/"; }
    std::filesystem::path path;

private:
    // The test's name as one folder name: parameterised tests have a '/' in theirs.
    static std::string TestName()
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    }
};

// Runs the test inside dir (the current directory decides where Params.dat lives) and keeps the
// instance lock and the home directory there too, so that tests never meet each other or the user.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const TempDir& dir)
        : m_Previous(std::filesystem::current_path()), m_RuntimeDir("XDG_RUNTIME_DIR", dir.path.string())
    {
        std::filesystem::current_path(dir.path);
    }
    ~ScopedWorkingDirectory() { std::filesystem::current_path(m_Previous); }

private:
    std::filesystem::path m_Previous;
    ScopedEnvironment m_RuntimeDir;
};
