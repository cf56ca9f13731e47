#include "platform/FileSystem.h"
#include "platform/InstanceLock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void Touch(const std::string& path, size_t size = 0)
{
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

std::vector<std::string> Names(const std::vector<DirectoryEntry>& entries)
{
    std::vector<std::string> names;
    for (const DirectoryEntry& e : entries) names.push_back(e.name);
    return names;
}

TEST(Directory, PatternsMatchAsTheSystemMeansThem)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"R01", "*.", true},          {"R2.run", "*.", false}, {"Data0001.ndp", "*.ndp", true},
        {"Data0001.NDP", "*.ndp", true}, {"Cell0001.TGA", "Cell????.tga", true}, {"Cell001.TGA", "Cell????.tga", false},
        {"anything", "*.*", true},    {"x.y", "*.*", true},    {"R07", "R*.", true},
        {"Params.dat", "*", true},    {"", "*.", true},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST(Directory, ListingWithoutExtensionFindsTheRunDirectories)
{
    TempDir dir;
    ASSERT_TRUE(MakeDirectory(dir / "R01"));
    ASSERT_TRUE(MakeDirectory(dir / "R07"));
    ASSERT_TRUE(MakeDirectory(dir / "R01"));  // already there: no error
    Touch(dir / "R2.run", 3);
    Touch(dir / "Notes");
    std::vector<DirectoryEntry> entries;
    ASSERT_TRUE(ListDirectory(dir.path.string(), "*.", entries));
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"Notes", "R01", "R07"}));
    EXPECT_TRUE(entries[1].isDirectory);
    EXPECT_FALSE(entries[0].isDirectory);

    ASSERT_TRUE(ListDirectory(dir.path.string(), "*.*", entries));
    EXPECT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3].name, "R2.run");
    EXPECT_EQ(entries[3].size, 3u);

    std::string reason;
    EXPECT_FALSE(ListDirectory(dir / "none", "*.", entries, &reason));
    EXPECT_EQ(reason, "No such file or directory");
    Touch(dir / "file");
    EXPECT_FALSE(MakeDirectory(dir / "file", &reason));
}

TEST(Directory, CurrentDirectoryChangesAndComesBack)
{
    TempDir dir;
    const std::string start = CurrentDirectory();
    ASSERT_TRUE(ChangeDirectory(dir.path.string()));
    EXPECT_EQ(CurrentDirectory(), std::filesystem::canonical(dir.path).string());
    EXPECT_FALSE(ChangeDirectory(dir / "missing"));
    ASSERT_TRUE(ChangeDirectory(start));
}

TEST(Files, AtomicWriteReplacesTheWholeFileAndReadsBack)
{
    TempDir dir;
    const std::string path = dir / "Params.dat";
    ASSERT_TRUE(WriteFileAtomically(path, std::vector<uint8_t>{1, 2, 3, 4, 5}));
    ASSERT_TRUE(WriteFileAtomically(path, std::vector<uint8_t>{9}));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, std::vector<uint8_t>{9});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()), 1);

    std::string reason;
    EXPECT_FALSE(WriteFileAtomically(dir / "missing/Params.dat", std::vector<uint8_t>{1}, &reason));
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_FALSE(ReadWholeFile(dir.path.string(), bytes, &reason));
    EXPECT_EQ(reason, "Is a directory");
}

// A file written by a library that opens it by name replaces its target only when committed.
TEST(Files, ReplacingFileLeavesTheTargetAloneUntilCommitted)
{
    TempDir dir;
    const std::string path = dir / "Cell.ome.tif";
    ASSERT_TRUE(WriteFileAtomically(path, std::vector<uint8_t>{1}));
    {
        ReplacingFile file;
        ASSERT_TRUE(file.Create(path));
        EXPECT_NE(file.TemporaryPath(), path);
        std::ofstream(file.TemporaryPath(), std::ios::binary) << "partial";
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, std::vector<uint8_t>{1});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()), 1);

    ReplacingFile file;
    ASSERT_TRUE(file.Create(path));
    std::ofstream(file.TemporaryPath(), std::ios::binary) << "whole";
    ReplacingFile moved = std::move(file);  // the files of an export are kept in a list until all are done
    ASSERT_TRUE(moved.Commit());
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "whole");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()), 1);

    std::string reason;
    ReplacingFile nowhere;
    EXPECT_FALSE(nowhere.Create(dir / "missing/Cell.ome.tif", &reason));
    EXPECT_EQ(reason, "No such file or directory");
}

TEST(Files, FreeDiskSpaceOfAnExistingVolume)
{
    TempDir dir;
    uint64_t bytes = 0;
    ASSERT_TRUE(FreeDiskSpace(dir.path.string(), bytes));
    EXPECT_GT(bytes, 0u);
    std::string reason;
    EXPECT_FALSE(FreeDiskSpace(dir / "missing", bytes, &reason));
}

TEST(InstanceLock, ASecondOpenerSeesTheLockHeldUntilItIsReleased)
{
    TempDir dir;
    InstanceLock first;
    ASSERT_TRUE(first.Acquire("MorvaxMutex", dir.path.string()));
    EXPECT_EQ(first.GetPath(), dir / "MorvaxMutex.lock");

    InstanceLock second;
    std::string reason;
    EXPECT_FALSE(second.Acquire("MorvaxMutex", dir.path.string(), &reason));
    EXPECT_EQ(reason, "held by another instance");
    EXPECT_FALSE(second.IsHeld());

    // Another process sees it held as well.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock other;
        ::_exit(other.Acquire("MorvaxMutex", dir.path.string()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    first.Release();
    EXPECT_TRUE(second.Acquire("MorvaxMutex", dir.path.string()));
}

TEST(Home, HomeDirectoryEndsWithASlash)
{
    const std::string home = HomeDirectory();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home.back(), '/');
}

}  // namespace
