/*
 * Keeps the list of registered commands and takes flags and options out of an argument list.
 */
#include "cli/CliCommand.h"

// A function-local static is built on first use, so registrations made from other files' static
// initializers find the list ready in any initialization order.
static std::vector<CliCommand>& Registry()
{
    static std::vector<CliCommand> commands;
    return commands;
}

void RegisterCliCommand(const CliCommand& command)
{
    Registry().push_back(command);
}

const std::vector<CliCommand>& CliCommands()
{
    return Registry();
}

bool TakeFlag(CliArgs& args, const std::string& name)
{
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it == name) {
            args.erase(it);
            return true;
        }
    }
    return false;
}

bool TakeOption(CliArgs& args, const std::string& name, std::string& value)
{
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it == name) {
            if (it + 1 == args.end()) throw CliUsageError(name + " needs a value");
            value = *(it + 1);
            args.erase(it, it + 2);
            return true;
        }
        // Matches "--name=value" by prefix: for name --contrast, "--contrast=3" gives "3"; only
        // the first match is taken.
        if (it->rfind(name + "=", 0) == 0) {
            value = it->substr(name.size() + 1);
            args.erase(it);
            return true;
        }
    }
    return false;
}
