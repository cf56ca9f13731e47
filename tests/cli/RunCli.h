#pragma once
// Runs morvax-cli as a program, as users run it: exit status and everything it printed.

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct CliResult {
    int status;
    std::string out;  // standard output and standard error
};

inline CliResult RunCli(const std::string& args)
{
    const std::string command = std::string(MORVAX_CLI) + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    const int status = ::pclose(pipe);
    return {WEXITSTATUS(status), out};
}
