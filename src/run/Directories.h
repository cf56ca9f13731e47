#pragma once
// The default directory tree: root "$HOME/Morvax/", data directory "Data/" below it.

#include "framework/String.h"

// "$HOME/Morvax/" (with the trailing slash), "./Morvax/" when HOME is not set.
CString DefaultRootDirectory();
inline const char* DefaultDataDirectory() { return "Data/"; }
