#pragma once
// Record files named on the command line (runs, data points, parameter files), read as the program
// opens them. A file that cannot be read or is refused is one failure in the system's form
// "<Class>::<Operation>: <file>: <reason>".

#include "run/RunDoc.h"

#include <functional>
#include <memory>
#include <string>

class CArchive;
class CMorvaxApp;

// Reads path with read; throws CliFailure naming className and operation.
void ReadRecord(const char* className, const char* operation, const std::string& path,
                const std::function<void(CArchive&)>& read);
// Reads the parameter file into app; throws CliFailure.
void ReadParameters(CMorvaxApp& app, const std::string& path);
// The run of path as the program opens it, its directory the one the file is in; throws CliFailure.
std::unique_ptr<CRunDoc> ReadRun(const std::string& path);
