#pragma once
// Runs read as the program opens them, for the tool's commands.

#include "run/RunDoc.h"

#include <memory>
#include <string>

// The run of path, its directory the one the file is in; CliFailure when it cannot be read.
std::unique_ptr<CRunDoc> ReadRun(const std::string& path);
