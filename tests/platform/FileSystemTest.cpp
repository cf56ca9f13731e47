#include "platform/FileSystem.h"
#include "platform/InstanceLock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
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

std::vector<std::string> EntriesOf(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Contents(const std::string& path)
{
    std::vector<uint8_t> bytes;
    ReadWholeFile(path, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// Runs body in a child process and returns its exit status (or 128 + the signal that ended it).
template <typename Body>
int InChild(Body body)
{
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reading a FIFO waited for a writer forever; writing into one wrote into whatever reads it.
TEST(Files, AFifoOrDeviceInPlaceOfAFileHungTheProgram)
{
    TempDir dir;
    const std::string fifo = dir / "Data0001.ndp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<uint8_t> bytes;
    std::string reason;
    EXPECT_FALSE(ReadWholeFile(fifo, bytes, &reason));
    EXPECT_EQ(reason, "Not a regular file");
    EXPECT_FALSE(WriteFileAtomically(fifo, std::vector<uint8_t>{1}, &reason));
    EXPECT_EQ(reason, "Not a regular file");
    EXPECT_FALSE(WriteFileAtomically(dir.path.string(), std::vector<uint8_t>{1}, &reason));
    EXPECT_EQ(reason, "Is a directory");
    EXPECT_EQ(EntriesOf(dir), std::vector<std::string>{"Data0001.ndp"});

    // A device that never ends is not read forever, a file larger than memory not allocated.
    EXPECT_FALSE(ReadWholeFile("/dev/zero", bytes, &reason));
    EXPECT_EQ(reason, "Not a regular file");
    const std::string huge = dir / "R1.run";
    Touch(huge);
    std::filesystem::resize_file(huge, uint64_t(1) << 42);  // sparse: 4 TiB of nothing
    EXPECT_FALSE(ReadWholeFile(huge, bytes, &reason));
    EXPECT_EQ(reason, "Cannot allocate memory");
    EXPECT_TRUE(bytes.empty());
    std::filesystem::remove(huge);
    EXPECT_EQ(OpenRegularFileStream(fifo, &reason), nullptr);
}

// A write that failed half way (a full disk) or a killed save left a truncated file or a temporary
// that stayed for good.
TEST(Files, AFailedOrKilledSaveLeftItsTemporaryOrATruncatedFile)
{
    TempDir dir;
    const std::string path = dir / "Cell0001.TGA";
    ASSERT_TRUE(WriteFileAtomically(path, "old", 3));

    // The file size limit stands in for a full disk: the write fails with the system's reason.
    const int full = InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string reason;
        const std::vector<uint8_t> big(100000, 7);
        return !WriteFileAtomically(path, big, &reason) && reason == "File too large" ? 0 : 1;
    });
    EXPECT_EQ(full, 0);
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(EntriesOf(dir), std::vector<std::string>{"Cell0001.TGA"});

    // Killed while writing: nothing stays behind.
    const int killed = InChild([&] {
        AtomicFileWriter writer;
        if (!writer.Open(path)) return 1;
        writer.Write("new", 3);
        ::raise(SIGKILL);
        return 2;
    });
    EXPECT_EQ(killed, 128 + SIGKILL);
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(EntriesOf(dir), std::vector<std::string>{"Cell0001.TGA"});
}

// A process killed while its named temporary existed (an export, or a save between link and rename)
// left it for good: 12 killed exports left 1.4 GB. Its name now says whose it is, and the next
// writer in that folder removes it, but never the temporary of a process that still runs.
TEST(Files, TemporariesOfKilledProcessesStayedForGood)
{
    TempDir dir;
    const std::string target = dir / "Cell.ome.tif";
    const int killed = InChild([&] {
        ReplacingFile file;
        if (!file.Create(target)) return 1;
        ::raise(SIGKILL);
        return 2;
    });
    EXPECT_EQ(killed, 128 + SIGKILL);
    const std::vector<std::string> left = EntriesOf(dir);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(IsTemporaryFileName(left[0])) << left[0];
    EXPECT_GT(std::atoi(left[0].c_str() + std::strlen(".morvax-")), 0) << left[0];

    const std::string live = ".morvax-" + std::to_string(::getppid()) + "-abcdef";
    const std::string older = ".morvax-abcdef";  // no process id: whose it is cannot be told
    Touch(dir / live);
    Touch(dir / older);
    ASSERT_TRUE(WriteFileAtomically(dir / "R1.run", "run", 3));
    EXPECT_EQ(EntriesOf(dir), (std::vector<std::string>{live, older, "R1.run"}));
}

// Saving through a symbolic link replaced the link by a plain file; a link loop was replaced by a file.
TEST(Files, SavingThroughALinkReplacedTheLink)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path / "real");
    const std::string target = dir / "real/Params.dat";
    ASSERT_TRUE(WriteFileAtomically(target, "old", 3));
    std::filesystem::create_symlink("real/Params.dat", dir.path / "Params.dat");
    ASSERT_TRUE(WriteFileAtomically(dir / "Params.dat", "new", 3));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path / "Params.dat"));
    EXPECT_EQ(Contents(target), "new");
    EXPECT_EQ(EntriesOf(dir), (std::vector<std::string>{"Params.dat", "real"}));

    std::filesystem::create_symlink("b", dir.path / "a");
    std::filesystem::create_symlink("a", dir.path / "b");
    std::string reason;
    EXPECT_FALSE(WriteFileAtomically(dir / "a", "x", 1, &reason));
    EXPECT_EQ(reason, "Too many levels of symbolic links");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path / "a"));
}

// The temporary's name added 7 bytes to the target's, so names of 249 to 255 bytes could not be saved.
TEST(Files, ANameOf255BytesCouldNotBeSaved)
{
    TempDir dir;
    const std::string path = dir / std::string(255, 'n');
    std::string reason;
    ASSERT_TRUE(WriteFileAtomically(path, "abc", 3, &reason)) << reason;
    ASSERT_TRUE(WriteFileAtomically(path, "xyz", 3, &reason)) << reason;
    EXPECT_EQ(Contents(path), "xyz");
    EXPECT_EQ(EntriesOf(dir).size(), 1u);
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
