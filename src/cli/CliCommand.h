#pragma once
// Commands of morvax-cli. Each command lives in its own file and registers itself with
// MORVAX_CLI_COMMAND; main dispatches on the first argument.
// Exit status: 0 success, 1 failure (one-line reason on standard error), 2 usage error.

#include <stdexcept>
#include <string>
#include <vector>

using CliArgs = std::vector<std::string>;

// Thrown for a malformed command line; main prints the message and the command's usage, exit 2.
struct CliUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown for a failure; main prints "morvax-cli: <message>", exit 1.
struct CliFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CliCommand {
    const char* name;
    const char* usage;    // arguments after the name, e.g. "IN OUT [--contrast N]"
    const char* summary;  // one line for --help
    int (*run)(const CliArgs& args);  // args after the command name
    std::string (*details)() = nullptr;  // more text for --help, or none
};

void RegisterCliCommand(const CliCommand& command);
const std::vector<CliCommand>& CliCommands();

// Option helpers: "--name value" or "--name=value"; consumed options are removed from args.
bool TakeFlag(CliArgs& args, const std::string& name);
bool TakeOption(CliArgs& args, const std::string& name, std::string& value);

#define MORVAX_CLI_COMMAND(ident, ...)                                         \
    namespace {                                                                \
    const bool s_registered_##ident = (RegisterCliCommand(CliCommand{__VA_ARGS__}), true); \
    }
