// The program's end as a process: what it leaves on standard error and its exit code.

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A parameter file that could not be written at the end was reported in a message box, which on a
// termination signal or without a display nobody answers: the program never ended.
TEST(ShutdownProcess, AnUnwritableParameterFileHungTheShutdown)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path / "Params.dat");  // a folder where the file belongs
    const std::string errors = dir / "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::chdir(dir.path.c_str());
        ::setenv("HOME", dir.path.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::execl(MORVAX_GUI, MORVAX_GUI, "--devices=none", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // started
    ::kill(pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the program did not end";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::FILE* file = std::fopen(errors.c_str(), "r");
    ASSERT_NE(file, nullptr);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    EXPECT_NE(text.find("Unable to open file\nCMorvaxApp::SaveParameters: " + dir / "Params.dat: "), std::string::npos)
        << text;
}

}  // namespace
