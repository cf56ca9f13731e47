#pragma once
// Picture files named on the command line.

#include "imaging/Image.h"

#include <string>

// The extension with its dot, in lower case ("" without one).
std::string LowerExtension(const std::string& path);

// Reads a 16-bit TGA into a 16-bit picture or a 1- or 8-bit BMP into a picture of that depth;
// throws CliFailure "cannot read <file>: <reason>".
CImage ReadPicture(const std::string& path);
