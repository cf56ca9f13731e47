// morvax-cli: the headless tool over the same documents as the program.

#include "cli/CliCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void PrintHelp(FILE* out)
{
    std::fprintf(out, "usage: morvax-cli COMMAND [ARGUMENTS]\n\ncommands:\n");
    std::vector<CliCommand> commands = CliCommands();
    // Sorted by name so that help lists the commands alphabetically, whatever order CliCommands
    // returns them in.
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand& a, const CliCommand& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const CliCommand& c : commands) std::fprintf(out, "  %s %s\n      %s\n", c.name, c.usage, c.summary);
}

}  // namespace

int main(int argc, char** argv)
{
    // With no command, help goes to stderr and the exit code is 2; an explicit --help or -h prints
    // it to stdout and exits 0.
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        PrintHelp(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const CliArgs args(argv + 2, argv + argc);
    for (const CliCommand& c : CliCommands()) {
        if (std::strcmp(c.name, argv[1]) != 0) continue;
        // A --help anywhere among the command's arguments shows its usage, summary and details
        // instead of running it.
        if (std::find(args.begin(), args.end(), "--help") != args.end()) {
            std::printf("usage: morvax-cli %s %s\n  %s\n", c.name, c.usage, c.summary);
            if (c.details) std::printf("%s", c.details().c_str());
            return 0;
        }
        try {
            return c.run(args);
        } catch (const CliUsageError& e) {
            std::fprintf(stderr, "morvax-cli %s: %s\nusage: morvax-cli %s %s\n", c.name, e.what(), c.name, c.usage);
            return 2;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "morvax-cli %s: %s\n", c.name, e.what());
            return 1;
        }
    }
    // No registered name matched, so the exit code is 2 and the full help follows.
    std::fprintf(stderr, "morvax-cli: unknown command %s\n", argv[1]);
    PrintHelp(stderr);
    return 2;
}
