// params: writes, shows and edits parameter files.

#include "app/Morvax.h"
#include "cli/CliCommand.h"
#include "cli/RecordFiles.h"
#include "cli/Json.h"
#include "cli/ParameterFields.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>

namespace {

// Turns a failed save into a CliFailure naming the file.
void Save(CMorvaxApp& app, const std::string& path)
{
    if (!app.SaveParameters(path)) throw CliFailure("cannot write " + path);
}

// Prints the file as one JSON object with one nested object per section. Fields are grouped by
// runs of the same section, which relies on the fields of one section being adjacent; a section
// that came back later would appear twice.
int Show(const std::string& path)
{
    CMorvaxApp app;
    ReadParameters(app, path);
    JsonWriter json;
    json.BeginObject();
    std::string section;
    for (const ParameterField& field : ParameterFields(app)) {
        if (field.section != section) {
            // Closes the previous section before opening the next one; nothing needs closing
            // before the first.
            if (!section.empty()) json.EndObject();
            section = field.section;
            json.BeginObject(section.c_str());
        }
        json.Raw(field.name.c_str(), field.json());
    }
    // Closes the last section and then the root object.
    json.EndObject().EndObject();
    std::fputs(json.Text().c_str(), stdout);
    return 0;
}

// A missing file starts from the defaults, so set can also create a file. Each value is split at
// the first '=', so a value may itself contain '='. Assignments apply in order, and a later one
// for the same key wins. The first bad one throws before Save, so the file stays unchanged.
int Set(const std::string& path, const CliArgs& assignments)
{
    CMorvaxApp app;
    if (FileExists(path)) ReadParameters(app, path);
    std::vector<ParameterField> fields = ParameterFields(app);
    for (const std::string& assignment : assignments) {
        const size_t eq = assignment.find('=');
        if (eq == std::string::npos) throw CliUsageError("expected key=value, got " + assignment);
        const std::string key = assignment.substr(0, eq);
        const std::string value = assignment.substr(eq + 1);
        auto it = std::find_if(fields.begin(), fields.end(), [&](const ParameterField& f) { return f.Key() == key; });
        if (it == fields.end()) throw CliUsageError("unknown key " + key);
        if (!it->set(value)) throw CliUsageError("bad value for " + key + ": " + value);
    }
    Save(app, path);
    return 0;
}

int RunParams(const CliArgs& args)
{
    if (args.size() < 2) throw CliUsageError("an action and a file are needed");
    const std::string& action = args[0];
    const std::string& path = args[1];
    // reset saves a freshly built app, which writes the default values.
    if (action == "reset") {
        if (args.size() != 2) throw CliUsageError("reset takes only the file");
        CMorvaxApp app;
        Save(app, path);
        return 0;
    }
    if (action == "show") {
        if (args.size() != 2) throw CliUsageError("show takes only the file");
        return Show(path);
    }
    if (action == "set") return Set(path, CliArgs(args.begin() + 2, args.end()));
    throw CliUsageError("unknown action " + action);
}

// Builds the help text that lists every accepted key, with the same field list that show and set
// use.
std::string ParamsKeys()
{
    CMorvaxApp app;
    std::string text = "keys (value: number, true/false, or text):\n";
    for (const ParameterField& field : ParameterFields(app)) text += "  " + field.Key() + "\n";
    return text;
}

}  // namespace

MORVAX_CLI_COMMAND(params, "params", "reset FILE | show FILE | set FILE key=value...",
                   "writes the default parameter file, shows one as JSON, or changes some of its values",
                   RunParams, ParamsKeys)
